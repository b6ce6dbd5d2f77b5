#pragma once
// Zip archives held in memory: the central directory and the files in it,
// stored or deflated. Encrypted, spanned and zip64 archives are refused.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvx {

struct ZipEntry {
  std::string name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint32_t packedSize = 0;
  std::uint32_t size = 0;
  std::uint32_t localHeader = 0;  // offset of its local header
};

struct ZipDirectory {
  std::string error;  // empty: read
  std::vector<ZipEntry> files;  // directories left out
};

bool IsZipFile(std::span<const std::uint8_t> bytes);
ZipDirectory ReadZipDirectory(std::span<const std::uint8_t> archive);

struct ZipContent {
  std::string error;
  std::vector<std::uint8_t> bytes;
};
// A file's content, at most maxBytes of it (more is an error unless
// firstBytesOnly: then the first maxBytes, unchecked).
ZipContent ExtractZipEntry(std::span<const std::uint8_t> archive, const ZipEntry& entry, std::size_t maxBytes,
                           bool firstBytesOnly = false);

}  // namespace kvx
