#pragma once
// Reads little-endian fields from a byte buffer, never beyond its end: a
// read that does not fit fails and leaves the position where it was.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvx {

class ByteCursor {
public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t offset() const { return at_; }
  std::size_t left() const { return bytes_.size() - at_; }
  bool AtEnd() const { return at_ == bytes_.size(); }

  bool Byte(std::uint8_t& value) {
    if (left() < 1) return false;
    value = bytes_[at_++];
    return true;
  }
  bool Word(std::uint16_t& value) {
    if (left() < 2) return false;
    value = static_cast<std::uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool Take(std::size_t n, std::span<const std::uint8_t>& out) {
    if (left() < n) return false;
    out = bytes_.subspan(at_, n);
    at_ += n;
    return true;
  }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace kvx
