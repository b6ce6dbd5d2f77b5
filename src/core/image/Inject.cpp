#include "image/Inject.h"

#include "image/DosDateTime.h"
#include "image/FatVolume.h"
#include "image/EntryNames.h"
#include "image/HostNames.h"
#include "shell/CodePage.h"
#include "image/ImageEdits.h"
#include "image/NewEntry.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx {

namespace {

constexpr Rgb kInjectColour{128, 0, 0};

// A host file seen by injection: a regular file (devices, pipes and the
// like count as system files and are not seen).
bool FindHostFile(const std::string& path, struct stat& st) {
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

DosDateTime ToDosDateTime(std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  // Dates before 1980 or after 2107 cannot be held; they are clamped.
  if (t.tm_year < 80) return {static_cast<std::uint16_t>((1 << 5) | 1), 0};
  if (t.tm_year > 207) return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)};
  DosDateTime dt;
  dt.date = static_cast<std::uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  dt.time = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  return dt;
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads exactly `length` bytes; a file that ends early changed under us.
Status ReadFully(int fd, std::uint8_t* buffer, std::size_t length, const std::string& path) {
  while (length > 0) {
    const ssize_t n = ::read(fd, buffer, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Status::Host(n < 0 ? errno : EIO, path);
    buffer += n;
    length -= static_cast<std::size_t>(n);
  }
  return Status();
}

std::string FileName(const std::string& path) { return path.substr(FileNamePart(path)); }

}  // namespace

Status InjectFile(FatVolume& image, const std::string& hostPath, std::uint32_t& size) {
  size = 0;
  struct stat st{};
  if (!image.EnsureTree()) return Status::Fail(Cause::NoImage);
  if (stat(hostPath.c_str(), &st) != 0) return Status::Host(errno, hostPath);
  if (!S_ISREG(st.st_mode)) return Status::Fail(Cause::NotFound, hostPath);
  if (static_cast<std::uint64_t>(st.st_size) > UINT32_MAX) return Status::Fail(Cause::ImageFull);
  size = static_cast<std::uint32_t>(st.st_size);
  NewName names;
  if (Status room = NameNewEntry(image, FileName(hostPath), size, names); !room) return room;
  FdCloser file{::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return Status::Host(errno, hostPath);

  RawEntry32 e{};
  const DosDateTime when = ToDosDateTime(st.st_mtime);
  boot::Put16(e.data(), entry::kTime, when.time);
  boot::Put16(e.data(), entry::kDate, when.date);
  boot::Put32(e.data(), entry::kFileSize, size);

  // Host reads in blocks just under 64 KB of whole clusters.
  const std::uint32_t clusterBytes = image.clusterBytes;
  const std::uint32_t perRead = std::max<std::uint32_t>(1, 65536 / clusterBytes - 1);
  std::vector<std::uint8_t> buffer(std::size_t{perRead} * clusterBytes);
  std::vector<std::uint16_t> taken;
  auto release = [&](Status why) {
    // A file that could not be copied whole leaves no clusters behind.
    for (std::uint16_t c : taken) image.SetFatEntry(c, kFatFree);
    image.WriteFat();
    return why;
  };
  std::uint32_t remaining = size;
  while (remaining > 0) {
    const std::uint32_t chunk = std::min<std::uint32_t>(perRead * clusterBytes, remaining);
    if (Status read = ReadFully(file.fd, buffer.data(), chunk, hostPath); !read) return release(read);
    for (std::uint32_t pos = 0; pos < chunk; pos += clusterBytes) {
      const std::uint16_t c = image.FirstFreeCluster();
      if (c == 0 || !image.SetFatEntry(c, kFatEndMark)) return release(Status::Fail(Cause::ImageFull));
      if (!taken.empty()) image.SetFatEntry(taken.back(), c);
      taken.push_back(c);
      if (!image.WriteCluster(c, buffer.data() + pos, std::min(clusterBytes, chunk - pos), false))
        return release(Status::Fail(Cause::ImageFull));
    }
    remaining -= chunk;
  }
  if (!taken.empty()) boot::Put16(e.data(), entry::kCluster, taken.front());
  if (!image.WriteFat()) return release(Status::Fail(Cause::ImageFull));
  if (Status written = WriteNewEntry(image, names, e); !written) return release(written);
  return Status();
}

std::string InjectFailureText(const std::string& hostPath, const Status& why) {
  if (why.cause() == Cause::ImageFull) return FormatTextId(kTxtCannotInjectImageFull, {hostPath});
  return Explain(FormatTextId(kTxtCannotInjectFile, {hostPath}), why);
}

bool CanReplace(FatVolume& image, const std::string& hostPath, std::uint32_t& oldSize) {
  oldSize = 0;
  if (!image.EnsureTree()) return false;
  const int index = image.FindByName(FileName(hostPath));
  if (index < 0) return false;
  const DirNode& node = (*image.currentNodes)[index];
  oldSize = node.size;
  // Only a file can be replaced by a file.
  struct stat st{};
  if (node.IsDirectory() || !FindHostFile(hostPath, st) || static_cast<std::uint64_t>(st.st_size) > UINT32_MAX)
    return false;
  return image.ClustersFor(oldSize) + image.FreeClusterCount() >=
         image.ClustersFor(static_cast<std::uint32_t>(st.st_size));
}

bool InjectHostFile(TransferRun& run, FatVolume& image, const std::string& hostPath, bool& ask) {
  run.ShowFile(hostPath);
  std::uint32_t oldSize = 0;
  if (CanReplace(image, hostPath, oldSize)) {
    Answer answer = Answer::Yes;
    if (ask) {
      ReplaceQuestion question;
      question.text = FormatTextId(kTxtReplaceFile, {FileName(hostPath)});
      question.caption = LoadText(kTxtInject2);
      question.file = FileName(hostPath);
      answer = run.ui.AskReplaceInImage(question);
      if (answer == Answer::All) ask = false;
    }
    if (answer == Answer::Cancel) {
      run.Stop();
      return false;
    }
    if (answer == Answer::No) {
      run.Advance(oldSize);
      return true;
    }
    if (Status gone = DeleteByHostName(image, hostPath); !gone) {
      run.Failed(InjectFailureText(hostPath, gone), hostPath, Icon::Warning);
      return !run.Stopped();
    }
  }
  std::uint32_t size = 0;
  const Status injected = InjectFile(image, hostPath, size);
  run.Advance(size);
  if (injected) {
    ++run.done;
    return true;
  }
  run.Failed(InjectFailureText(hostPath, injected), hostPath, Icon::Warning);
  return !run.Stopped();
}

namespace {

using DirectoryId = std::pair<dev_t, ino_t>;

bool InjectContents(TransferRun& run, FatVolume& image, const std::string& path, const DirectoryId& id, bool& ask,
                    std::vector<DirectoryId>& walking);

// `walking` holds the host directories being walked, so a link back up is not followed.
bool InjectTree(TransferRun& run, FatVolume& image, const std::string& path, bool& ask,
                std::vector<DirectoryId>& walking) {
  struct stat self{};
  if (stat(path.c_str(), &self) != 0) return true;
  const DirectoryId id{self.st_dev, self.st_ino};
  if (std::find(walking.begin(), walking.end(), id) != walking.end()) return true;

  const std::string name = FileName(path);
  if (!image.EnsureTree()) return false;
  KeepCurrentDirectory back(image);
  if (Status entered = EnterOrMakeDirectory(image, name); !entered) {
    run.Failed(Explain(FormatTextId(kTxtCannotCreateDirectory, {name}), entered), path, Icon::Warning);
    return !run.Stopped();
  }
  return InjectContents(run, image, path, id, ask, walking);
}

// The files and directories inside a host directory, into the current one.
bool InjectContents(TransferRun& run, FatVolume& image, const std::string& path, const DirectoryId& id, bool& ask,
                    std::vector<DirectoryId>& walking) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (!dir) {
    run.Failed(Explain(FormatTextId(kTxtErrorReadingFile, {path}), Status::Host(errno, path)), path, Icon::Warning);
    return !run.Stopped();
  }
  while (const dirent* d = readdir(dir))
    if (d->d_name[0] != '.') names.emplace_back(d->d_name);
  closedir(dir);
  // The host lists in no useful order; names in byte order keep runs repeatable.
  std::sort(names.begin(), names.end());
  walking.push_back(id);
  bool result = true;
  for (const std::string& entry : names) {
    const std::string child = JoinPath(path, entry);
    struct stat st{};
    if (stat(child.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) result = InjectTree(run, image, child, ask, walking);
    else if (S_ISREG(st.st_mode)) result = InjectHostFile(run, image, child, ask);
    if (!result) break;
  }
  walking.pop_back();
  return result;
}

// A directory named by ".", ".." or "/" stands for its contents, as "dir/."
// does for cp: it has no name of its own to give a directory in the image.
bool StandsForContents(const std::string& path) {
  const std::string name = FileName(path);
  return name.empty() || name == "." || name == "..";
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void AddHostFiles(const std::string& path, HostFiles& files, std::vector<DirectoryId>& walking) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return;
  if (S_ISREG(st.st_mode)) {
    ++files.count;
    files.bytes += static_cast<std::uint64_t>(st.st_size);
    return;
  }
  const DirectoryId id{st.st_dev, st.st_ino};
  if (!S_ISDIR(st.st_mode) || std::find(walking.begin(), walking.end(), id) != walking.end()) return;
  walking.push_back(id);
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* d = readdir(dir))
      if (d->d_name[0] != '.') AddHostFiles(JoinPath(path, d->d_name), files, walking);
    closedir(dir);
  }
  walking.pop_back();
}

}  // namespace

bool InjectHostTree(TransferRun& run, FatVolume& image, const std::string& hostPath, bool& ask) {
  const std::string path = WithoutTrailingSlashes(hostPath);
  if (path.empty()) return true;
  std::vector<DirectoryId> walking;
  if (!StandsForContents(path)) return InjectTree(run, image, path, ask, walking);
  struct stat self{};
  if (stat(path.c_str(), &self) != 0) return true;
  return InjectContents(run, image, path, {self.st_dev, self.st_ino}, ask, walking);
}

HostFiles CountHostFiles(const std::vector<std::string>& hostPaths) {
  HostFiles files;
  for (const std::string& path : hostPaths) {
    std::vector<DirectoryId> walking;
    AddHostFiles(path, files, walking);
  }
  return files;
}

TransferOutcome InjectHostPaths(UserInterface& ui, FatVolume& image, const std::vector<std::string>& hostPaths,
                                bool askFirst, bool askReplace) {
  TransferOutcome result;
  const HostFiles files = CountHostFiles(hostPaths);
  const auto bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(files.bytes, UINT32_MAX));
  if (askFirst) {
    const std::string question = FormatTextId(kTxtConfirmInjectFiles, {files.count, static_cast<unsigned long>(bytes)});
    if (ui.Confirm(question, LoadText(kTxtInject2), Icon::Question) != Answer::Yes) return result;
  }
  BusyMode busy(ui);
  ProgressBox progress(ui, ProgressKind::File, kTxtInjectingFile, kInjectColour);
  TransferRun run(ui, &progress, bytes);
  bool ask = askReplace;
  for (const std::string& path : hostPaths) {
    struct stat st{};
    const bool isDirectory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!(isDirectory ? InjectHostTree(run, image, path, ask) : InjectHostFile(run, image, path, ask))) {
      run.Stop();
      break;
    }
  }
  return run.Outcome();
}

}  // namespace kvx
