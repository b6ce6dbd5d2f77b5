#include "imagefile/ImageFile.h"

#include "image/BootSectorLayout.h"
#include "image/FatVolume.h"
#include "shell/AtomicFile.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/ProgressBox.h"
#include "ui/UserInterface.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace kvx {

namespace {

constexpr std::uint32_t kHeaderSearchBytes = 16131;  // largest header: 15615 bytes
constexpr std::uint32_t kTransferBytes = 32768;
constexpr Rgb kLoadColour{255, 255, 0};
constexpr Rgb kSaveColour{255, 128, 0};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

ProgressRequest FileProgress(int caption, Rgb colour, const std::string& path) {
  return {ProgressKind::File, LoadText(caption), colour, path};
}

}  // namespace

BootSectorLocation FindBootSector(const std::string& path) {
  BootSectorLocation where;
  File file = OpenForReading(path);
  if (!file) return where;
  std::vector<std::uint8_t> b(kHeaderSearchBytes, 0);
  const std::size_t read = std::fread(b.data(), 1, b.size(), file.get());
  if (read <= 515) return where;
  b[0] = 0xEB;  // offset 0 always passes the jump test
  for (std::size_t p = 0; p + 516 <= read; ++p) {
    if (b[p] != 0xEB || b[p + 513] != 0xFF || b[p + 514] != 0xFF) continue;
    // Headers of 256 bytes or more must be followed by a signed boot sector.
    if (p >= 256 && (b[p + 510] != 0x55 || b[p + 511] != 0xAA)) continue;
    if (boot::Get16(&b[p], boot::kBytesPerSector) != 512 || boot::Get16(&b[p], boot::kHeads) > 2) continue;
    where.found = true;
    where.headerLength = static_cast<std::uint32_t>(p);
    return where;
  }
  return where;
}

Status LoadImageFile(UserInterface& ui, const std::string& path, const std::function<void()>& refreshView,
                     FatVolume& image) {
  image.Clear();
  File file = OpenForReading(path);
  if (!file) return Status::Host(errno, path);
  const BootSectorLocation where = FindBootSector(path);
  if (!where.found) return Status::Fail(Cause::NotAnImage, path, LoadText(kTxtNoBootSector));

  bool hookCalled = false;
  auto refresh = [&] {
    hookCalled = true;
    if (refreshView) refreshView();
  };
  Status result;
  std::uint32_t pos = 0;
  {
    BusyMode busy(ui);
    std::vector<std::uint8_t> buffer(kTransferBytes);
    if (std::fseek(file.get(), where.headerLength, SEEK_SET) != 0) result = Status::Host(errno, path);
    std::size_t got = result ? std::fread(buffer.data(), 1, buffer.size(), file.get()) : 0;
    if (result && (got < boot::kHeadBytes || boot::Get16(buffer.data(), boot::kBytesPerSector) != 512))
      result = Status::Fail(Cause::NotAnImage, path, LoadText(kTxtSectorsNot512));
    if (got >= boot::kHeadBytes) image.imageSize = boot::DeclaredBytes(buffer.data());

    ProgressBox progress(ui, FileProgress(kTxtReadingImageFile, kLoadColour, path));
    while (result && got > 0) {
      if (image.imageSize != 0)
        progress.Report(static_cast<std::uint32_t>(std::uint64_t{pos} * 100 / image.imageSize), false);
      // A chunk the store cannot take would leave a hole in the image: stop.
      if (std::uint64_t{pos} + got > UINT32_MAX ||
          !image.WriteBytes(pos, static_cast<std::uint32_t>(got), buffer.data())) {
        result = Status::Host(ENOMEM, path);
        break;
      }
      if (!hookCalled && image.SystemAreaStored(pos + static_cast<std::uint32_t>(got))) {
        image.fileSystemReady = true;
        refresh();
      }
      pos += static_cast<std::uint32_t>(got);
      got = std::fread(buffer.data(), 1, buffer.size(), file.get());
      ui.PumpMessages();
    }
    if (result && std::ferror(file.get())) result = Status::Host(errno ? errno : EIO, path);
  }
  file.reset();

  if (result) result = CheckImageEnd(image, path, pos);
  if (result) {
    image.imagePresent = true;
    image.fileSystemReady = true;
    if (!hookCalled) refresh();
  } else {
    image.Clear();
    refresh();
  }
  return result;
}

Status CheckImageEnd(FatVolume& image, const std::string& path, std::uint64_t available) {
  std::uint8_t head[boot::kHeadBytes];
  image.ReadBytes(0, boot::kHeadBytes, head);
  if (const int problem = BootLayoutProblem(head))
    return Status::Fail(Cause::NotAnImage, path, FormatTextId(kTxtNoFat12Layout, {LoadText(problem)}));
  // Every cluster in use must lie within the bytes read.
  const std::uint32_t end = UsedImageEnd(image);
  if (end == 0 || end > available) return Status::Fail(Cause::NotAnImage, path, LoadText(kTxtFileShorterThanClusters));
  return Status();
}

Status SaveImageFile(UserInterface& ui, const std::string& path, bool truncate, FatVolume& image, bool durable) {
  if (!image.imagePresent) return Status::Fail(Cause::NoImage);
  AtomicFile file;
  if (!file.Open(path)) return Status::Host(file.error(), path);
  BusyMode busy(ui);
  // An image whose file system cannot be read is saved whole.
  const std::uint32_t truncated = truncate ? TruncatedImageSize(image) : 0;
  std::uint32_t remaining = truncated != 0 ? truncated : image.imageSize;
  bool complete = true;
  {
    ProgressBox progress(ui, FileProgress(kTxtSavingImageFile, kSaveColour, path));
    std::vector<std::uint8_t> buffer(kTransferBytes);
    std::uint32_t pos = 0;
    while (remaining != 0 && complete) {
      const std::uint32_t chunk = std::min<std::uint32_t>(kTransferBytes, remaining);
      const std::uint8_t* bytes = buffer.data();
      image.ReadBytes(pos, chunk, buffer.data(), &bytes);
      if (image.imageSize != 0)
        progress.Report(static_cast<std::uint32_t>(std::uint64_t{pos} * 100 / image.imageSize), false);
      complete = file.Write(bytes, chunk);
      pos += chunk;
      remaining -= chunk;
      ui.PumpMessages();
    }
  }
  if (!complete || !file.Commit(durable)) return Status::Host(file.error(), path);
  return Status();
}

std::uint32_t UsedImageEnd(FatVolume& image) {
  if (!image.LoadFat()) return 0;
  const std::uint32_t highest = image.dataClusters + 1;
  std::uint32_t first = 2;
  while (first <= highest && image.GetFatEntry(static_cast<std::uint16_t>(first)) != kFatFree) ++first;
  std::uint32_t last = first - 1;
  for (std::uint32_t c = first; c <= highest; ++c)
    if (image.GetFatEntry(static_cast<std::uint16_t>(c)) != kFatFree) last = c;
  return image.dataStart + (last - 1) * image.clusterBytes;
}

std::uint32_t TruncatedImageSize(FatVolume& image) {
  const std::uint32_t end = UsedImageEnd(image);
  if (end == 0) return 0;
  const std::uint32_t cylinder = std::uint32_t{image.SectorsPerTrack()} * image.Heads() * 512;
  if (cylinder == 0) return end;
  const std::uint64_t rounded = (std::uint64_t{end} + cylinder - 1) / cylinder * cylinder;
  // A last cylinder cut short in the image is not padded out.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(rounded, std::max(image.imageSize, end)));
}

}  // namespace kvx
