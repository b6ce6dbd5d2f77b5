#pragma once
// Deflate streams unpacked with zlib.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvx {

enum class DeflateWrapper { Gzip, None };

struct Inflated {
  std::string error;  // empty: unpacked
  std::vector<std::uint8_t> bytes;
};

// Unpacks a gzip file (every member, one after the other) or a bare deflate
// stream. More than maxBytes is an error, unless firstBytesOnly: then the
// first maxBytes are given and the rest is not unpacked.
Inflated Inflate(std::span<const std::uint8_t> packed, DeflateWrapper wrapper, std::size_t maxBytes,
                 bool firstBytesOnly = false);

bool IsGzipFile(std::span<const std::uint8_t> bytes);

// CRC-32 as zip and gzip use it; nothing, with error set, when zlib is missing.
std::optional<std::uint32_t> Crc32(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace kvx
