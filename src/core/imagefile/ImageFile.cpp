#include "imagefile/ImageFile.h"

#include "image/BootSectorLayout.h"
#include "image/Dos1xDisks.h"
#include "image/FatVolume.h"
#include "imagefile/ImageFileDecoder.h"
#include "shell/AtomicFile.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/ProgressBox.h"
#include "ui/UserInterface.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace kvx {

namespace {

constexpr std::uint32_t kTransferBytes = 32768;
constexpr Rgb kLoadColour{255, 255, 0};
constexpr Rgb kSaveColour{255, 128, 0};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

}  // namespace

BootSectorLocation FindBootSector(std::span<const std::uint8_t> head, std::uint64_t fileBytes) {
  BootSectorLocation where;
  const std::size_t read = std::min(head.size(), kBootSectorSearchBytes);
  if (read <= 515) return where;
  const std::uint8_t* b = head.data();
  // A DOS 1.x disk has no parameter block; its FAT's media byte gives one.
  std::uint8_t dos1x[boot::kHeadBytes];
  std::copy_n(head.begin(), boot::kHeadBytes, dos1x);
  if (ApplyDos1xLayout(dos1x, &b[boot::kSectorBytes], fileBytes)) {
    where.found = where.dos1x = true;
    where.declaredBytes = std::uint32_t{boot::kSectorBytes} * boot::Get16(dos1x, boot::kTotalSectors16);
    return where;
  }
  for (std::size_t p = 0; p + 516 <= read; ++p) {
    // Offset 0 always passes the jump test.
    if ((p != 0 && b[p] != 0xEB) || b[p + 513] != 0xFF || b[p + 514] != 0xFF) continue;
    // Headers of 256 bytes or more must be followed by a signed boot sector.
    if (p >= 256 && (b[p + 510] != 0x55 || b[p + 511] != 0xAA)) continue;
    if (boot::Get16(&b[p], boot::kBytesPerSector) != 512 || boot::Get16(&b[p], boot::kHeads) > 2) continue;
    where.found = true;
    where.headerLength = static_cast<std::uint32_t>(p);
    where.declaredBytes = boot::DeclaredBytes(&b[p]);
    return where;
  }
  return where;
}

BootSectorLocation FindBootSector(const std::string& path) {
  File file = OpenForReading(path);
  if (!file) return {};
  std::vector<std::uint8_t> head(kBootSectorSearchBytes);
  head.resize(std::fread(head.data(), 1, head.size(), file.get()));
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return FindBootSector(head, ec ? head.size() : size);
}

namespace {

// Where a load takes its image bytes from: the file after its header, or an
// image unpacked in memory.
class ImageSource {
public:
  // Opens the file; a container is unpacked. Says why when neither works.
  Status Open(const std::string& path, ImageFileFacts& facts) {
    file_ = OpenForReading(path);
    if (!file_) return Status::Host(errno, path);
    std::vector<std::uint8_t> head(kBootSectorSearchBytes);
    head.resize(std::fread(head.data(), 1, head.size(), file_.get()));
    if (!IsImageContainer(head)) {
      std::error_code ec;
      const auto size = std::filesystem::file_size(path, ec);
      where_ = FindBootSector(head, ec ? head.size() : size);
      return Found(path);
    }
    file_.reset();
    DecodeResult decoded = DecodeImageFile(path);
    if (!decoded.ok()) return Status::Fail(Cause::NotAnImage, path, decoded.error);
    facts = std::move(decoded.image.facts);
    memory_ = std::move(decoded.image.raw);
    inMemory_ = true;
    where_ = FindBootSector(memory_, memory_.size());
    return Found(path);
  }

  const BootSectorLocation& where() const { return where_; }

  bool Seek() {
    at_ = where_.headerLength;
    return inMemory_ || std::fseek(file_.get(), where_.headerLength, SEEK_SET) == 0;
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t n) {
    if (!inMemory_) return std::fread(buffer, 1, n, file_.get());
    n = std::min(n, memory_.size() - std::min(memory_.size(), at_));
    std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(at_), n, buffer);
    at_ += n;
    return n;
  }
  bool Failed() const { return !inMemory_ && std::ferror(file_.get()); }

private:
  Status Found(const std::string& path) const {
    return where_.found ? Status() : Status::Fail(Cause::NotAnImage, path, LoadText(kTxtNoBootSector));
  }
  File file_;
  std::vector<std::uint8_t> memory_;
  bool inMemory_ = false;
  std::size_t at_ = 0;
  BootSectorLocation where_;
};

}  // namespace

Status LoadImageFile(UserInterface& ui, const std::string& path, const std::function<void()>& refreshView,
                     FatVolume& image, ImageFileFacts* facts) {
  image.Clear();
  ImageFileFacts unused;
  ImageFileFacts& found = facts ? *facts : unused;
  found = {};
  ImageSource source;
  if (Status opened = source.Open(path, found); !opened) return opened;
  const BootSectorLocation& where = source.where();

  bool hookCalled = false;
  auto refresh = [&] {
    hookCalled = true;
    if (refreshView) refreshView();
  };
  Status result;
  std::uint32_t pos = 0;
  {
    BusyMode busy(ui);
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kTransferBytes);
    if (!source.Seek()) result = Status::Host(errno, path);
    std::size_t got = result ? source.Read(buffer.get(), kTransferBytes) : 0;
    if (result &&
        (got < boot::kHeadBytes || (!where.dos1x && boot::Get16(buffer.get(), boot::kBytesPerSector) != 512)))
      result = Status::Fail(Cause::NotAnImage, path, LoadText(kTxtSectorsNot512));
    if (got >= boot::kHeadBytes) image.imageSize = where.declaredBytes;

    ProgressBox progress(ui, ProgressKind::File, kTxtReadingImageFile, kLoadColour, path);
    while (result && got > 0) {
      if (image.imageSize != 0)
        progress.Report(static_cast<std::uint32_t>(std::uint64_t{pos} * 100 / image.imageSize), false);
      // A chunk the store cannot take would leave a hole in the image: stop.
      if (std::uint64_t{pos} + got > UINT32_MAX ||
          !image.WriteBytes(pos, static_cast<std::uint32_t>(got), buffer.get())) {
        result = Status::Host(ENOMEM, path);
        break;
      }
      if (!hookCalled && image.SystemAreaStored(pos + static_cast<std::uint32_t>(got))) {
        image.fileSystemReady = true;
        refresh();
      }
      pos += static_cast<std::uint32_t>(got);
      got = source.Read(buffer.get(), kTransferBytes);
      ui.PumpMessages();
    }
    if (result && source.Failed()) result = Status::Host(errno ? errno : EIO, path);
  }

  found.headerBytes = source.where().headerLength;
  found.heldBytes = pos;
  if (result) result = CheckImageEnd(image, path, pos);
  if (result) {
    image.imagePresent = true;
    image.fileSystemReady = true;
    image.damagedSectors = DamageReport(found.damage);
    if (!hookCalled) refresh();
  } else {
    image.Clear();
    refresh();
  }
  return result;
}

Status CheckImageEnd(FatVolume& image, const std::string& path, std::uint64_t available) {
  if (!image.ParseBootSector()) {
    std::uint8_t head[boot::kHeadBytes];
    image.ReadBytes(0, boot::kHeadBytes, head);
    const int problem = BootLayoutProblem(head);
    return Status::Fail(Cause::NotAnImage, path,
                        FormatTextId(kTxtNoFat12Layout, {LoadText(problem ? problem : kTxtZeroParameter)}));
  }
  // Every cluster in use must lie within the bytes read.
  const std::uint32_t end = UsedImageEnd(image);
  if (end == 0 || end > available) return Status::Fail(Cause::NotAnImage, path, LoadText(kTxtFileShorterThanClusters));
  return Status();
}

bool ConfirmDamagedImage(UserInterface& ui, const FatVolume& image, const std::string& name) {
  constexpr std::size_t kShownTracks = 12;  // a message box keeps to a screen
  const std::vector<std::string>& lines = image.damagedSectors;
  if (lines.empty()) return true;
  std::string list;
  for (std::size_t i = 0; i < lines.size() && i < kShownTracks; ++i) list += lines[i] + "\n";
  if (lines.size() > kShownTracks)
    list += FormatTextId(kTxtMoreDamagedTracks, {static_cast<unsigned long>(lines.size() - kShownTracks)}) + "\n";
  return ui.Confirm(FormatTextId(kTxtDamagedSectorsContinue, {name, list}), "", Icon::Warning) == Answer::Yes;
}

ImageFileFormat FormatForFileName(const std::string& path) {
  const std::string name = ToLowerAscii(path);
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".imd") == 0 ? ImageFileFormat::ImageDisk
                                                                          : ImageFileFormat::Raw;
}

ImageDiskFile ImageAsImageDisk(FatVolume& image) {
  if (!image.ParseBootSector()) return {"the boot sector cannot be read", {}};
  DiskGeometry g{0, image.Heads(), image.SectorsPerTrack(), boot::kSectorBytes, 1};
  const std::uint64_t cylinderBytes = g.TrackBytes() * g.heads;
  if (cylinderBytes != 0) g.cylinders = static_cast<std::uint32_t>((image.imageSize + cylinderBytes - 1) / cylinderBytes);
  std::vector<std::uint8_t> raw;
  if (g.TotalBytes() <= kMaxImageFileBytes) {
    raw.resize(static_cast<std::size_t>(g.TotalBytes()));
    image.ReadBytes(0, static_cast<std::uint32_t>(raw.size()), raw.data());
  }
  return WriteImageDisk(raw, g, "", std::time(nullptr));
}

Status SaveImageFile(UserInterface& ui, const std::string& path, bool truncate, FatVolume& image, bool durable,
                     ImageFileFormat format) {
  if (!image.imagePresent) return Status::Fail(Cause::NoImage);
  AtomicFile file;
  if (format == ImageFileFormat::ImageDisk) {
    const ImageDiskFile imd = ImageAsImageDisk(image);
    if (!imd.error.empty()) return Status::Fail(Cause::Unsupported, path, imd.error);
    if (!file.Open(path)) return Status::Host(file.error(), path);
    BusyMode busy(ui);
    if (!file.Write(imd.bytes.data(), imd.bytes.size()) || !file.Commit(durable))
      return Status::Host(file.error(), path);
    return Status();
  }
  if (!file.Open(path)) return Status::Host(file.error(), path);
  BusyMode busy(ui);
  // An image whose file system cannot be read is saved whole.
  const std::uint32_t truncated = truncate ? TruncatedImageSize(image) : 0;
  std::uint32_t remaining = truncated != 0 ? truncated : image.imageSize;
  bool complete = true;
  {
    ProgressBox progress(ui, ProgressKind::File, kTxtSavingImageFile, kSaveColour, path);
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kTransferBytes);
    std::uint32_t pos = 0;
    while (remaining != 0 && complete) {
      const std::uint32_t chunk = std::min<std::uint32_t>(kTransferBytes, remaining);
      const std::uint8_t* bytes = buffer.get();
      image.ReadBytes(pos, chunk, buffer.get(), &bytes);
      if (image.imageSize != 0)
        progress.Report(static_cast<std::uint32_t>(std::uint64_t{pos} * 100 / image.imageSize), false);
      complete = file.WriteSparse(bytes, chunk);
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
  // The highest cluster in use (1 when none is), looked for from the top.
  const std::uint32_t entries = image.fatEntryCount();
  std::uint32_t last = std::min<std::uint32_t>(image.dataClusters + 1, entries == 0 ? 0 : entries - 1);
  while (last >= 2 && image.fat[last] == kFatFree) --last;
  last = std::max<std::uint32_t>(last, 1);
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
