#include "imagefile/ImageFileView.h"

#include "image/BootSectorLayout.h"
#include "image/ImageStore.h"
#include "imagefile/ImageFile.h"
#include "imagefile/ImageFileDecoder.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx {

namespace {
constexpr std::uint8_t kFiller = ImageStore::kFiller;  // what a never-written area reads as
}

ImageFileView::~ImageFileView() { ImageFileView::Clear(); }

void ImageFileView::Init() {
  FatVolume::Init();
  imagePresent = false;
  fileSystemReady = false;
}

void ImageFileView::Clear() {
  FatVolume::Clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  facts_ = {};
  header_ = 0;
  available_ = 0;
  unpacked_.clear();
  unpacked_.shrink_to_fit();
  windowBytes_ = 0;
  Init();
}

// A container's image is unpacked whole and served from memory.
Status ImageFileView::OpenUnpacked(const std::string& path, BootSectorLocation& where) {
  DecodeResult decoded = DecodeImageFile(path);
  if (!decoded.ok()) return Status::Fail(Cause::NotAnImage, path, decoded.error);
  std::vector<std::uint8_t>& raw = decoded.image.raw;
  where = FindBootSector(raw, raw.size());
  if (!where.found) return Status::Fail(Cause::NotAnImage, path, LoadText(kTxtNoBootSector));
  raw.erase(raw.begin(), raw.begin() + where.headerLength);
  unpacked_ = std::move(raw);
  facts_ = std::move(decoded.image.facts);
  damagedSectors = DamageReport(facts_.damage);
  available_ = unpacked_.size();
  return Status();
}

// A raw file is read where it lies; its first bytes say whether it is one.
Status ImageFileView::OpenRaw(const std::string& path, BootSectorLocation& where) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st{};
  if (fd_ < 0 || fstat(fd_, &st) != 0) return Status::Host(errno, path);
  // The first bytes go to the window, which keeps them when the image starts there.
  if (!window_) window_ = std::make_unique_for_overwrite<std::uint8_t[]>(kWindowBytes);
  static_assert(kBootSectorSearchBytes <= kHeadReadBytes && kHeadReadBytes <= kWindowBytes);
  const ssize_t got = ::pread(fd_, window_.get(), kHeadReadBytes, 0);
  if (got < 0) return Status::Host(errno, path);
  const std::span<const std::uint8_t> head(window_.get(),
                                           std::min<std::size_t>(static_cast<std::size_t>(got), kBootSectorSearchBytes));
  if (IsImageContainer(head)) {
    ::close(fd_);
    fd_ = -1;
    return OpenUnpacked(path, where);
  }
  where = FindBootSector(head, static_cast<std::uint64_t>(st.st_size));
  if (!where.found || static_cast<std::uint64_t>(st.st_size) < where.headerLength)
    return Status::Fail(Cause::NotAnImage, path, LoadText(kTxtNoBootSector));
  header_ = where.headerLength;
  available_ = std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size) - header_, UINT32_MAX);
  windowStart_ = 0;
  windowBytes_ = header_ == 0 ? static_cast<std::uint32_t>(std::min<std::uint64_t>(got, available_)) : 0;
  return Status();
}

Status ImageFileView::Open(const std::string& path) {
  Clear();
  auto refuse = [&](Status why) {
    Clear();
    return why;
  };
  BootSectorLocation where;
  if (Status opened = OpenRaw(path, where); !opened) return refuse(opened);
  std::uint8_t head[boot::kHeadBytes];
  if (available_ < boot::kHeadBytes || !ReadBytes(0, boot::kHeadBytes, head) ||
      (!where.dos1x && boot::Get16(head, boot::kBytesPerSector) != 512))
    return refuse(Status::Fail(Cause::NotAnImage, path, LoadText(kTxtSectorsNot512)));
  imageSize = where.declaredBytes;
  if (imageSize < available_) imageSize = static_cast<std::uint32_t>(available_);
  // Every cluster in use must lie within the file.
  if (Status whole = CheckImageEnd(*this, path, available_); !whole) return refuse(whole);
  imagePresent = true;
  fileSystemReady = true;
  return Status();
}

bool ImageFileView::LoadWindow(std::uint64_t start, std::uint32_t span) {
  const std::uint32_t want = static_cast<std::uint32_t>(std::min<std::uint64_t>(span, available_ - start));
  std::uint32_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(fd_, window_.get() + got, want - got, static_cast<off_t>(header_ + start + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::uint32_t>(n);
  }
  windowStart_ = start;
  windowBytes_ = got;
  return got == want;
}

bool ImageFileView::ReadBytes(std::uint32_t offset, std::uint32_t length, std::uint8_t* destination,
                              const std::uint8_t** direct) {
  if (direct) *direct = destination;
  if (!unpacked_.empty()) {
    const std::uint64_t end = std::uint64_t{offset} + length;
    const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(end, unpacked_.size()));
    const std::size_t from = std::min<std::size_t>(offset, have);
    std::copy(unpacked_.begin() + static_cast<std::ptrdiff_t>(from), unpacked_.begin() + static_cast<std::ptrdiff_t>(have),
              destination);
    std::memset(destination + (have - from), kFiller, static_cast<std::size_t>(end - offset) - (have - from));
    return true;
  }
  if (fd_ < 0) return false;
  std::uint64_t at = offset;
  const std::uint64_t end = at + length;
  std::uint8_t* out = destination;
  // A request inside the window is served from it without a copy.
  if (direct && at >= windowStart_ && end <= windowStart_ + windowBytes_ && windowBytes_ != 0) {
    *direct = window_.get() + (at - windowStart_);
    return true;
  }
  while (at < end) {
    if (at >= available_) {
      std::memset(out, kFiller, static_cast<std::size_t>(end - at));
      break;
    }
    if (at < windowStart_ || at >= windowStart_ + windowBytes_) {
      // Reading on from the window (a file's data) takes twice as much as
      // the last time, up to a whole window; a read elsewhere (a directory
      // here and there) only the page it is in.
      const bool onward = windowBytes_ != 0 && at == windowStart_ + windowBytes_;
      if (!LoadWindow(onward ? at : at - at % kPageBytes,
                      onward ? std::min(kWindowBytes, 2 * windowBytes_) : kPageBytes)) {
        if (at >= windowStart_ + windowBytes_) return false;
      }
    }
    const std::uint64_t n = std::min(end, windowStart_ + windowBytes_) - at;
    std::memcpy(out, window_.get() + (at - windowStart_), static_cast<std::size_t>(n));
    out += n;
    at += n;
  }
  return true;
}

}  // namespace kvx
