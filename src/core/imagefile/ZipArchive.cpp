#include "imagefile/ZipArchive.h"

#include "imagefile/Inflate.h"

#include <algorithm>
#include <cstring>

namespace kvx {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;

// End of central directory record.
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kEndDisk = 4;           // 16-bit, number of this disk
constexpr std::size_t kEndDirectoryDisk = 6;  // 16-bit
constexpr std::size_t kEndEntries = 10;       // 16-bit, entries in all
constexpr std::size_t kEndDirectorySize = 12;  // 32-bit
constexpr std::size_t kEndDirectoryOffset = 16;  // 32-bit
constexpr std::size_t kMaxComment = 0xFFFF;

// Central directory entry.
constexpr std::size_t kCentralBytes = 46;
constexpr std::size_t kCentralFlags = 8;
constexpr std::size_t kCentralMethod = 10;
constexpr std::size_t kCentralCrc = 16;
constexpr std::size_t kCentralPackedSize = 20;
constexpr std::size_t kCentralSize = 24;
constexpr std::size_t kCentralNameLength = 28;
constexpr std::size_t kCentralExtraLength = 30;
constexpr std::size_t kCentralCommentLength = 32;
constexpr std::size_t kCentralLocalHeader = 42;

// Local header.
constexpr std::size_t kLocalBytes = 30;
constexpr std::size_t kLocalNameLength = 26;
constexpr std::size_t kLocalExtraLength = 28;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint32_t kZip64Mark = 0xFFFFFFFF;

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Get32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

bool IsZipFile(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && (Get32(bytes.data()) == kLocalSignature || Get32(bytes.data()) == kEndSignature);
}

ZipDirectory ReadZipDirectory(std::span<const std::uint8_t> archive) {
  ZipDirectory dir;
  if (archive.size() < kEndBytes) {
    dir.error = "the zip archive is too short";
    return dir;
  }
  // The end record is the last one: search back over its longest comment.
  const std::size_t lowest = archive.size() - kEndBytes - std::min(archive.size() - kEndBytes, kMaxComment);
  std::size_t end = archive.size() - kEndBytes + 1;
  do {
    --end;
  } while (end > lowest && Get32(&archive[end]) != kEndSignature);
  if (Get32(&archive[end]) != kEndSignature) {
    dir.error = "the zip archive has no central directory (damaged or cut short)";
    return dir;
  }
  const std::uint8_t* e = &archive[end];
  if (Get16(e + kEndDisk) != 0 || Get16(e + kEndDirectoryDisk) != 0) {
    dir.error = "the zip archive spans several disks";
    return dir;
  }
  const std::uint32_t offset = Get32(e + kEndDirectoryOffset), size = Get32(e + kEndDirectorySize);
  if (offset == kZip64Mark || size == kZip64Mark) {
    dir.error = "zip64 archives are not read";
    return dir;
  }
  if (std::uint64_t{offset} + size > end) {
    dir.error = "the zip archive's directory lies outside it";
    return dir;
  }
  std::size_t at = offset;
  for (unsigned n = Get16(e + kEndEntries); n > 0; --n) {
    if (at + kCentralBytes > std::size_t{offset} + size || Get32(&archive[at]) != kCentralSignature) {
      dir.error = "the zip archive's directory is damaged";
      return dir;
    }
    const std::uint8_t* c = &archive[at];
    const std::size_t nameLength = Get16(c + kCentralNameLength);
    const std::size_t next =
        at + kCentralBytes + nameLength + Get16(c + kCentralExtraLength) + Get16(c + kCentralCommentLength);
    if (next > std::size_t{offset} + size) {
      dir.error = "the zip archive's directory is damaged";
      return dir;
    }
    ZipEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(c + kCentralBytes), nameLength);
    entry.flags = Get16(c + kCentralFlags);
    entry.method = Get16(c + kCentralMethod);
    entry.crc = Get32(c + kCentralCrc);
    entry.packedSize = Get32(c + kCentralPackedSize);
    entry.size = Get32(c + kCentralSize);
    entry.localHeader = Get32(c + kCentralLocalHeader);
    if (!entry.name.empty() && entry.name.back() != '/') dir.files.push_back(std::move(entry));
    at = next;
  }
  return dir;
}

ZipContent ExtractZipEntry(std::span<const std::uint8_t> archive, const ZipEntry& entry, std::size_t maxBytes,
                           bool firstBytesOnly) {
  ZipContent content;
  const std::string name = entry.name + ": ";
  if (entry.flags & kFlagEncrypted) {
    content.error = name + "encrypted";
    return content;
  }
  if (entry.size == kZip64Mark || entry.packedSize == kZip64Mark || entry.localHeader == kZip64Mark) {
    content.error = name + "zip64 entries are not read";
    return content;
  }
  if (entry.method != kStored && entry.method != kDeflated) {
    content.error = name + "compression method " + std::to_string(entry.method) + " is not read";
    return content;
  }
  if (!firstBytesOnly && entry.size > maxBytes) {
    content.error = name + "more than a floppy holds";
    return content;
  }
  const std::uint64_t local = entry.localHeader;
  if (local + kLocalBytes > archive.size() || Get32(&archive[local]) != kLocalSignature) {
    content.error = name + "its local header is missing";
    return content;
  }
  const std::uint64_t data =
      local + kLocalBytes + Get16(&archive[local + kLocalNameLength]) + Get16(&archive[local + kLocalExtraLength]);
  if (data + entry.packedSize > archive.size()) {
    content.error = name + "the archive is cut short";
    return content;
  }
  const auto packed = archive.subspan(static_cast<std::size_t>(data), entry.packedSize);
  if (entry.method == kStored) {
    const std::size_t n = firstBytesOnly ? std::min<std::size_t>(packed.size(), maxBytes) : packed.size();
    content.bytes.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n));
  } else {
    Inflated inflated = Inflate(packed, DeflateWrapper::None, maxBytes, firstBytesOnly);
    if (!inflated.error.empty()) {
      content.error = name + inflated.error;
      return content;
    }
    content.bytes = std::move(inflated.bytes);
  }
  if (firstBytesOnly) return content;
  std::string error;
  const std::optional<std::uint32_t> crc = Crc32(content.bytes, error);
  if (!crc) content.error = name + error;
  else if (content.bytes.size() != entry.size || *crc != entry.crc)
    content.error = name + "its content is damaged (size or check sum)";
  return content;
}

}  // namespace kvx
