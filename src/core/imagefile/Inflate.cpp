#include "imagefile/Inflate.h"

#include <zlib.h>

#ifndef KAVORNIX_ZLIB_LINKED
#include <dlfcn.h>
#endif

#include <algorithm>
#include <type_traits>

namespace kvx {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // largest window, gzip wrapper
constexpr int kRawWindowBits = -15;       // largest window, no wrapper
constexpr std::size_t kStep = 64 * 1024;

// zlib's functions. The shared library is loaded when a packed image is
// first read: most commands never need it, and loading it would cost every
// start. A static program has them linked in.
struct Zlib {
  decltype(&::inflateInit2_) start = nullptr;
  decltype(&::inflate) inflate = nullptr;
  decltype(&::inflateEnd) end = nullptr;
  decltype(&::inflateReset) reset = nullptr;
  decltype(&::crc32) crc32 = nullptr;
  std::string error;  // why they are missing
};

const Zlib& LoadZlib() {
  static const Zlib zlib = [] {
    Zlib z;
#ifdef KAVORNIX_ZLIB_LINKED
    z.start = &::inflateInit2_;
    z.inflate = &::inflate;
    z.end = &::inflateEnd;
    z.reset = &::inflateReset;
    z.crc32 = &::crc32;
#else
    void* library = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);  // kept for the program's life
    if (!library) {
      const char* why = dlerror();
      z.error = "zlib cannot be loaded" + (why ? " (" + std::string(why) + ")" : std::string());
      return z;
    }
    auto take = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      if (!function && z.error.empty()) z.error = std::string("zlib has no ") + name;
    };
    take(z.start, "inflateInit2_");
    take(z.inflate, "inflate");
    take(z.end, "inflateEnd");
    take(z.reset, "inflateReset");
    take(z.crc32, "crc32");
#endif
    return z;
  }();
  return zlib;
}

// A z_stream released on every path.
class InflateStream {
public:
  InflateStream(const Zlib& zlib, int windowBits) : zlib_(zlib) {
    ok_ = zlib_.start(&z, windowBits, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) == Z_OK;
  }
  ~InflateStream() {
    if (ok_) zlib_.end(&z);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  bool ok() const { return ok_; }
  z_stream z{};

private:
  const Zlib& zlib_;
  bool ok_ = false;
};

}  // namespace

bool IsGzipFile(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

std::optional<std::uint32_t> Crc32(std::span<const std::uint8_t> bytes, std::string& error) {
  const Zlib& zlib = LoadZlib();
  if (!zlib.error.empty()) {
    error = zlib.error;
    return std::nullopt;
  }
  uLong crc = zlib.crc32(0L, Z_NULL, 0);
  for (std::size_t at = 0; at < bytes.size();) {
    const uInt n = static_cast<uInt>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    crc = zlib.crc32(crc, bytes.data() + at, n);
    at += n;
  }
  return static_cast<std::uint32_t>(crc);
}

Inflated Inflate(std::span<const std::uint8_t> packed, DeflateWrapper wrapper, std::size_t maxBytes,
                 bool firstBytesOnly) {
  Inflated result;
  const Zlib& zlib = LoadZlib();
  if (!zlib.error.empty()) {
    result.error = zlib.error;
    return result;
  }
  InflateStream stream(zlib, wrapper == DeflateWrapper::Gzip ? kGzipWindowBits : kRawWindowBits);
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
    const int status = zlib.inflate(&z, Z_NO_FLUSH);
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
        zlib.reset(&z);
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
