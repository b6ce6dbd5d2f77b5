#pragma once
// Reads an image list file line by line through a buffer, never beyond the
// size the file had when it was opened. A line ends at a carriage return;
// line feeds are dropped, so CR LF and CR texts read alike. A line keeps at
// most capacity - 1 characters: the rest of it is skipped. A zero byte ends
// the text. A file without any carriage return (as text editors here write
// them) has its lines ended by line feeds instead.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

class ListFileReader {
public:
  static constexpr std::size_t kBufferBytes = 32768;
  static constexpr std::size_t kLineCapacity = 255;  // lines of at most 254 characters

  ListFileReader() = default;
  ~ListFileReader();
  ListFileReader(const ListFileReader&) = delete;
  ListFileReader& operator=(const ListFileReader&) = delete;

  bool Open(const std::string& path);
  // False at the end of the text.
  bool ReadLine(std::string& line, std::size_t capacity = kLineCapacity);
  void Close();

private:
  // The next byte, or -1 at the end of the file.
  int NextByte();
  bool HasCarriageReturn();

  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;  // next unread byte of the buffer
  std::size_t filled_ = 0;    // bytes in the buffer
  std::uint64_t unread_ = 0;  // bytes of the file not yet in the buffer
  bool ended_ = false;
  bool lineFeedEnds_ = false;
};

}  // namespace kvx
