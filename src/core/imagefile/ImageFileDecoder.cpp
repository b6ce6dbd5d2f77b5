#include "imagefile/ImageFileDecoder.h"

#include "imagefile/ImageDiskReader.h"
#include "imagefile/ImageFile.h"
#include "imagefile/Inflate.h"
#include "imagefile/TelediskReader.h"
#include "imagefile/ZipArchive.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace kvx {

namespace {

constexpr int kMaxNesting = 4;  // a zip of a gzip of an ImageDisk file is 3

DecodeResult Decode(std::span<const std::uint8_t> bytes, int depth);

DecodeResult Unpacked(ImageContainer outer, const std::vector<std::uint8_t>& payload, int depth) {
  DecodeResult inner = Decode(payload, depth + 1);
  inner.image.facts.containers.insert(inner.image.facts.containers.begin(), outer);
  return inner;
}

// What a file starts with says whether it holds an image.
bool LooksLikeImage(std::span<const std::uint8_t> head, std::uint64_t size) {
  return IsImageContainer(head) || FindBootSector(head, size).found;
}

DecodeResult FromZip(std::span<const std::uint8_t> bytes, int depth) {
  const ZipDirectory dir = ReadZipDirectory(bytes);
  if (!dir.error.empty()) return DecodeFailure("zip: " + dir.error);
  if (dir.files.empty()) return DecodeFailure("zip: the archive holds no file");
  // Of several files (a disk and its notes), the one image is taken.
  const ZipEntry* chosen = &dir.files.front();
  if (dir.files.size() > 1) {
    chosen = nullptr;
    std::string names;
    int images = 0;
    for (const ZipEntry& entry : dir.files) {
      const ZipContent head = ExtractZipEntry(bytes, entry, kBootSectorSearchBytes, /*firstBytesOnly=*/true);
      if (!head.error.empty() || !LooksLikeImage(head.bytes, entry.size)) continue;
      ++images;
      chosen = &entry;
      names += (names.empty() ? "" : ", ") + entry.name;
    }
    if (images != 1)
      return DecodeFailure("zip: the archive holds " + std::to_string(dir.files.size()) + " files and " +
                           (images == 0 ? "none of them is" : std::to_string(images) + " of them are") +
                           " an image" + (names.empty() ? "" : " (" + names + ")") + "; one image is expected");
  }
  ZipContent content = ExtractZipEntry(bytes, *chosen, kMaxImageFileBytes);
  if (!content.error.empty()) return DecodeFailure("zip: " + content.error);
  DecodeResult inner = Unpacked(ImageContainer::Zip, content.bytes, depth);
  if (!inner.ok()) inner.error = "zip: " + chosen->name + ": " + inner.error;
  return inner;
}

DecodeResult Decode(std::span<const std::uint8_t> bytes, int depth) {
  if (bytes.size() > kMaxImageFileBytes) return DecodeFailure("the file is larger than any floppy image");
  if (!IsImageContainer(bytes)) {
    DecodeResult raw;
    raw.image.raw.assign(bytes.begin(), bytes.end());
    return raw;
  }
  if (depth >= kMaxNesting) return DecodeFailure("containers nested too deep");
  if (IsImageDiskFile(bytes)) return ReadImageDisk(bytes);
  if (IsTelediskFile(bytes)) return ReadTeledisk(bytes);
  if (IsZipFile(bytes)) return FromZip(bytes, depth);
  if (IsGzipFile(bytes)) {
    Inflated inflated = Inflate(bytes, DeflateWrapper::Gzip, kMaxImageFileBytes);
    if (!inflated.error.empty()) return DecodeFailure("gzip: " + inflated.error);
    DecodeResult inner = Unpacked(ImageContainer::Gzip, inflated.bytes, depth);
    if (!inner.ok()) inner.error = "gzip: " + inner.error;
    return inner;
  }
  return DecodeFailure("not a known image file");
}

}  // namespace

bool IsImageContainer(std::span<const std::uint8_t> head) {
  if (!IsImageDiskFile(head) && !IsTelediskFile(head) && !IsGzipFile(head) && !IsZipFile(head)) return false;
  // A raw image's first bytes are its own and may spell a signature: a boot
  // sector at the start decides for raw.
  const BootSectorLocation raw = FindBootSector(head, head.size());
  return !(raw.found && !raw.dos1x && raw.headerLength == 0);
}

bool IsImageContainer(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::uint8_t head[kBootSectorSearchBytes] = {};
  file.read(reinterpret_cast<char*>(head), sizeof head);
  return file.gcount() > 0 && IsImageContainer(std::span(head, static_cast<std::size_t>(file.gcount())));
}

DecodeResult DecodeImageFile(std::span<const std::uint8_t> bytes) { return Decode(bytes, 0); }

DecodeResult DecodeImageFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return DecodeFailure(std::strerror(errno));
  std::vector<std::uint8_t> bytes(kMaxImageFileBytes + 1);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return DecodeFailure(std::strerror(errno));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  if (bytes.size() > kMaxImageFileBytes) return DecodeFailure("the file is larger than any floppy image");
  return DecodeImageFile(bytes);
}

}  // namespace kvx
