#include "image/Extract.h"

#include "image/DosDateTime.h"
#include "image/EntryNames.h"
#include "image/HostNames.h"
#include "image/TreeWalk.h"
#include "shell/CodePage.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/ProgressBox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx {

namespace {

constexpr std::uint32_t kHostWriteLimit = 65536;  // every host write stays below this
constexpr Rgb kExtractColour{128, 0, 0};

// Whole clusters, written out before the next cluster would reach 64 KB
// (126 clusters of 512 bytes). Smaller sizes are tried when memory is short.
struct CopyBuffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::uint32_t flushBytes = 0;

  bool Allocate(std::uint32_t clusterBytes) {
    if (clusterBytes == 0) return false;
    const std::uint32_t fit = kHostWriteLimit / clusterBytes;
    for (std::uint32_t clusters = fit > 2 ? fit - 2 : 1; clusters > 0; clusters /= 2) {
      // Only the bytes filled from the image are ever written out.
      bytes.reset(new (std::nothrow) std::uint8_t[std::size_t{clusters} * clusterBytes]);
      if (bytes) {
        flushBytes = clusters * clusterBytes;
        return true;
      }
    }
    return false;
  }
};

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The host file being written. Nothing at the path: the file is created in
// place. Something there: a temporary file beside it takes the content and is
// renamed over it once complete, so the old file survives a failure and a
// symbolic link is replaced rather than followed. Unless Finish succeeds,
// whatever was written is removed.
class HostFile {
public:
  HostFile() = default;
  ~HostFile() { Abandon(); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  Status Open(const std::string& path) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      written_ = path_;
      return Status();
    }
    if (errno != EEXIST) return Status::Host(errno, path);
    std::string temp = JoinPath(DirectoryPart(path), "." + path.substr(FileNamePart(path)) + ".XXXXXX");
    fd_ = mkstemp(temp.data());
    if (fd_ < 0) return Status::Host(errno, path);
    written_ = temp;
    fcntl(fd_, F_SETFD, FD_CLOEXEC);
    fchmod(fd_, NewFileMode());
    return Status();
  }

  Status Write(const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
      const ssize_t n = ::write(fd_, data, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Status::Host(n < 0 ? errno : ENOSPC, path_);
      data += n;
      length -= static_cast<std::size_t>(n);
    }
    return Status();
  }

  // Closes the file, gives it the entry's date and time and puts it in place.
  Status Finish(std::uint16_t date, std::uint16_t time) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Status::Host(errno, path_);
    SetHostFileTime(written_, date, time);
    if (written_ != path_ && std::rename(written_.c_str(), path_.c_str()) != 0) return Status::Host(errno, path_);
    written_.clear();
    return Status();
  }

private:
  void Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!written_.empty()) unlink(written_.c_str());
    written_.clear();
  }

  std::string path_;
  std::string written_;  // the file created by us, until it is in place
  int fd_ = -1;
};

// Follows the chain for the entry's size. A cluster outside the data area, a
// read past the image, a cluster met twice (a loop) or a chain that ends
// before the size does is damage, named after the file.
Status CopyChain(FatVolume& image, const DirNode& node, const std::string& imagePath, CopyBuffer& buffer,
                 HostFile& file) {
  std::vector<bool> visited(std::min<std::uint32_t>(image.dataClusters + 2u, 0x10000), false);
  std::uint32_t remaining = node.size;
  std::uint32_t filled = 0;
  std::uint16_t cluster = node.cluster;
  while (remaining > 0) {
    if (filled == buffer.flushBytes) {
      if (Status written = file.Write(buffer.bytes.get(), filled); !written) return written;
      filled = 0;
    }
    if (!image.IsDataCluster(cluster) || visited[cluster] ||
        !image.ReadCluster(cluster, buffer.bytes.get() + filled, std::min(image.clusterBytes, remaining))) {
      const int text = cluster >= kFatChainEnd ? kTxtLongerThanChain : kTxtChainNotSound;
      return Status::Fail(Cause::ImageDamaged, imagePath, FormatTextId(text, {imagePath}));
    }
    visited[cluster] = true;
    const std::uint32_t chunk = std::min(image.clusterBytes, remaining);
    filled += chunk;
    remaining -= chunk;
    if (remaining > 0) cluster = image.GetFatEntry(cluster);
  }
  return filled == 0 ? Status() : file.Write(buffer.bytes.get(), filled);
}


bool ExtractFile(TransferRun& run, FatVolume& image, const ListEntry& item, const std::string& target, bool& ask) {
  const std::string path = JoinPath(target, HostNameFor(item.hostName));
  // Anything at the path counts, readable or not, so nothing is replaced unasked.
  struct stat existing{};
  if (ask && lstat(path.c_str(), &existing) == 0) {
    ReplaceQuestion question;
    question.text = FormatTextId(kTxtAlreadyExistsReplace, {path});
    question.caption = LoadText(kTxtConfirmOperation);
    question.file = path;
    switch (run.ui.AskReplaceHostFile(question)) {
      case Answer::Yes:
        break;
      case Answer::All:
        ask = false;
        break;
      case Answer::Cancel:
        run.Stop();
        return false;
      default:
        return false;
    }
  }
  if (run.createdTarget != target) {
    CreateHostDirectory(target);
    run.createdTarget = target;
  }
  run.ShowFile(path);
  std::string reported;
  if (Status copied = ExtractNode(image, item.nodeIndex, target, &reported); !copied) {
    const std::string& shown = reported.empty() ? path : reported;
    const bool damaged = copied.cause() == Cause::ImageDamaged;
    run.Failed(damaged ? copied.Text() : Explain(FormatTextId(kTxtErrorWritingFile, {shown}), copied), shown,
               Icon::Error);
    return false;
  }
  ++run.done;
  run.Advance(item.size);
  return true;
}

// Walks a directory's tree into the host: each level's directory is made
// (with the creating method) and has its own ask flag.
class ExtractVisitor : public TreeVisitor {
public:
  ExtractVisitor(TransferRun& run, FatVolume& image, ExtractMethod method, bool overwriteExtract,
                 std::string firstTarget)
      : run_(run), image_(image), method_(method), overwriteExtract_(overwriteExtract),
        next_(std::move(firstTarget)) {}

  void BeginDirectory(const std::string&, const std::vector<ListEntry>&) override {
    levels_.push_back({next_, overwriteExtract_});  // All holds for this directory's items only
  }
  Next Item(const ListEntry& item) override {
    if (run_.Stopped()) return Next::Stop;
    Level& level = levels_.back();
    if (!item.isDirectory) {
      ExtractFile(run_, image_, item, level.target, level.ask);
      return run_.Stopped() ? Next::Stop : Next::Continue;
    }
    if (!IsWalkableDirectory(item)) return Next::Continue;
    next_ = DirectoryTarget(image_, item, level.target, method_);
    return Next::Enter;
  }
  void EndDirectory(const std::string&) override { levels_.pop_back(); }

  // Where a directory item's files go; made here.
  static std::string DirectoryTarget(FatVolume& image, const ListEntry& item, const std::string& target,
                                     ExtractMethod method) {
    CreateHostDirectory(target);
    if (method != ExtractMethod::Create) return target;
    const std::string sub = JoinPath(target, HostNameFor(item.hostName));
    CreateHostDirectory(sub);
    return sub + '/';
  }

private:
  struct Level {
    std::string target;
    bool ask;
  };
  TransferRun& run_;
  FatVolume& image_;
  ExtractMethod method_;
  bool overwriteExtract_;
  std::string next_;
  std::vector<Level> levels_;
};

bool ExtractDirectory(TransferRun& run, FatVolume& image, const ListEntry& item, const std::string& target,
                      ExtractMethod method, bool overwriteExtract) {
  if (method == ExtractMethod::None || !IsWalkableDirectory(item) || !image.EnsureTree()) return false;
  KeepCurrentDirectory keep(image);
  if (!image.ChangeDirectory(DirectoryMove::Enter, item.nodeIndex)) return false;
  ExtractVisitor visitor(run, image, method, overwriteExtract,
                         ExtractVisitor::DirectoryTarget(image, item, target, method));
  WalkTree(image, visitor);
  return true;
}

// Sums the sizes of the files below a directory.
class ByteCounter : public TreeVisitor {
public:
  Next Item(const ListEntry& item) override {
    if (item.isDirectory) return Next::Enter;
    bytes += item.size;
    return Next::Continue;
  }
  std::uint32_t bytes = 0;
};

std::uint32_t ItemBytes(FatVolume& image, const ListEntry& item, bool countDirectories) {
  if (!item.isDirectory) return item.size;
  return countDirectories ? DirectoryBytes(image, item) : 0;
}

ProgressRequest ExtractProgress() { return {ProgressKind::File, LoadText(kTxtExtractingFile), kExtractColour, {}}; }

}  // namespace

void CreateHostDirectory(const std::string& path) { EnsureDirectory(path); }

Status ExtractNode(FatVolume& image, std::uint16_t index, const std::string& target, std::string* hostPath) {
  if (hostPath) hostPath->clear();
  if (!image.EnsureTree() || index >= image.currentNodeCount()) return Status::Fail(Cause::NoImage);
  const DirNode& node = (*image.currentNodes)[index];
  CopyBuffer buffer;
  if (!buffer.Allocate(image.clusterBytes)) return Status::Host(ENOMEM, {});
  const std::string path = JoinPath(target, HostNameFor(image.NameOnHost(node)));
  if (hostPath) *hostPath = path;
  std::string imagePath;
  image.GetCurrentPath(imagePath);
  if (imagePath != "\\") imagePath += '\\';
  imagePath += image.ShownName(node);
  HostFile file;
  Status result = file.Open(path);
  if (result) result = CopyChain(image, node, imagePath, buffer, file);
  if (result) result = file.Finish(node.date, node.time);
  return result;
}

std::uint32_t DirectoryBytes(FatVolume& image, const ListEntry& item) {
  if (!IsWalkableDirectory(item) || !image.EnsureTree()) return 0;
  KeepCurrentDirectory keep(image);
  if (!image.ChangeDirectory(DirectoryMove::Enter, item.nodeIndex)) return 0;
  ByteCounter counter;
  WalkTree(image, counter);
  return counter.bytes;
}

bool ExtractItem(TransferRun& run, FatVolume& image, const ListEntry& item, const std::string& target,
                 ExtractMethod method, bool& ask, bool overwriteExtract) {
  return item.isDirectory ? ExtractDirectory(run, image, item, target, method, overwriteExtract)
                          : ExtractFile(run, image, item, target, ask);
}

TransferOutcome ExtractEntries(UserInterface& ui, FatVolume& image, std::vector<ListEntry>& items,
                               const std::string& target, ExtractMethod method, ExtractMethod methodSetting,
                               bool overwriteExtract) {
  if (items.empty() || !image.EnsureTree()) return {};
  BusyMode busy(ui);
  ProgressBox progress(ui, ExtractProgress());
  const bool countDirectories = methodSetting != ExtractMethod::None;
  std::uint32_t allBytes = 0;
  std::uint32_t selectedBytes = 0;
  bool anySelected = false;
  for (const ListEntry& item : items) {
    const std::uint32_t bytes = ItemBytes(image, item, countDirectories);
    allBytes += bytes;
    if (item.selected) {
      selectedBytes += bytes;
      anySelected = true;
    }
  }
  TransferRun run(ui, &progress, anySelected ? selectedBytes : allBytes);
  bool ask = overwriteExtract;
  for (const ListEntry& item : items) {
    if (run.Stopped()) break;
    if (anySelected && !item.selected) continue;
    ExtractItem(run, image, item, target, method, ask, overwriteExtract);
  }
  return run.Outcome();
}

TransferOutcome ExtractWholeImage(UserInterface& ui, FatVolume& image, const std::string& target, bool& ask,
                                  bool overwriteExtract) {
  if (!image.EnsureTree()) return {};
  KeepCurrentDirectory keep(image);
  std::vector<ListEntry> list;
  if (!image.ChangeDirectory(DirectoryMove::Root) || !image.FillListEntries(kSortDiskOrder, list)) return {};
  BusyMode busy(ui);
  ProgressBox progress(ui, ExtractProgress());
  TransferRun run(ui, &progress);
  for (const ListEntry& item : list) run.total += ItemBytes(image, item, true);
  for (const ListEntry& item : list) {
    if (run.Stopped()) break;
    ExtractItem(run, image, item, target, ExtractMethod::Create, ask, overwriteExtract);
  }
  return run.Outcome();
}

TransferOutcome ExtractWholeImage(UserInterface& ui, FatVolume& image, const std::string& target,
                                  bool overwriteExtract) {
  bool ask = overwriteExtract;
  return ExtractWholeImage(ui, image, target, ask, overwriteExtract);
}

}  // namespace kvx
