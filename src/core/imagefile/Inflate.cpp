#include "imagefile/Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace kvx {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // largest window, gzip wrapper
constexpr int kRawWindowBits = -15;       // largest window, no wrapper
constexpr std::size_t kStep = 64 * 1024;

// A z_stream released on every path.
class InflateStream {
public:
  explicit InflateStream(int windowBits) { ok_ = inflateInit2(&z, windowBits) == Z_OK; }
  ~InflateStream() {
    if (ok_) inflateEnd(&z);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  bool ok() const { return ok_; }
  z_stream z{};

private:
  bool ok_ = false;
};

}  // namespace

bool IsGzipFile(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (std::size_t at = 0; at < bytes.size();) {
    const uInt n = static_cast<uInt>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    crc = crc32(crc, bytes.data() + at, n);
    at += n;
  }
  return static_cast<std::uint32_t>(crc);
}

Inflated Inflate(std::span<const std::uint8_t> packed, DeflateWrapper wrapper, std::size_t maxBytes,
                 bool firstBytesOnly) {
  Inflated result;
  InflateStream stream(wrapper == DeflateWrapper::Gzip ? kGzipWindowBits : kRawWindowBits);
  if (!stream.ok()) {
    result.error = "zlib cannot start";
    return result;
  }
  z_stream& z = stream.z;
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.size(), UINT32_MAX));
  std::vector<std::uint8_t>& out = result.bytes;
  for (;;) {
    // Room for one more byte than allowed shows a stream that is too long.
    const std::size_t room = std::min(kStep, maxBytes + 1 - out.size());
    const std::size_t had = out.size();
    out.resize(had + room);
    z.next_out = out.data() + had;
    z.avail_out = static_cast<uInt>(room);
    const int status = inflate(&z, Z_NO_FLUSH);
    out.resize(had + room - z.avail_out);
    if (out.size() > maxBytes) {
      if (firstBytesOnly) {
        out.resize(maxBytes);
        return result;
      }
      result.error = "it unpacks to more than a floppy holds";
      break;
    }
    if (status == Z_STREAM_END) {
      // gzip files may hold several members, one after the other.
      if (wrapper == DeflateWrapper::Gzip && z.avail_in >= 2 && z.next_in[0] == 0x1F && z.next_in[1] == 0x8B) {
        inflateReset(&z);
        continue;
      }
      return result;
    }
    if (status == Z_BUF_ERROR && z.avail_in == 0) {
      result.error = "the compressed data ends too soon";
      break;
    }
    if (status != Z_OK && status != Z_BUF_ERROR) {
      result.error = std::string("the compressed data is damaged") + (z.msg ? std::string(" (") + z.msg + ")" : "");
      break;
    }
  }
  out.clear();
  return result;
}

}  // namespace kvx
