#include "batch/HostTreeTable.h"

#include "shell/PathUtils.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx {

namespace {

struct DirCloser {
  DIR* dir;
  ~DirCloser() {
    if (dir) closedir(dir);
  }
};

int OpenDirectory(int parentFd, const char* name) {
  return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

bool HostTreeTable::AnyFileLeft() const {
  return std::any_of(records_.begin(), records_.end(),
                     [](const HostTreeRecord& r) { return r.kind == HostTreeRecord::File && !r.done; });
}

bool HostTreeTable::Scan(const std::string& root, std::vector<std::string>& skipped) {
  records_.clear();
  const int fd = OpenDirectory(AT_FDCWD, root.c_str());
  if (fd < 0) return false;
  struct stat st{};
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  std::vector<DirectoryId> walking{{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
  ScanDirectory(fd, root, walking, skipped);
  return true;
}

// Takes ownership of dirFd.
void HostTreeTable::ScanDirectory(int dirFd, const std::string& path, std::vector<DirectoryId>& walking,
                                  std::vector<std::string>& skipped) {
  DirCloser dir{fdopendir(dirFd)};
  if (!dir.dir) {
    ::close(dirFd);
    skipped.push_back(path);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir.dir))
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  std::sort(names.begin(), names.end());

  for (const std::string& name : names) {
    struct stat st{};
    if (fstatat(dirfd(dir.dir), name.c_str(), &st, 0) != 0) continue;
    if (S_ISREG(st.st_mode)) {
      records_.push_back({false, HostTreeRecord::File, name, static_cast<std::uint64_t>(st.st_size)});
      continue;
    }
    if (!S_ISDIR(st.st_mode)) continue;
    const std::string childPath = JoinPath(path, name);
    const DirectoryId id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    if (std::find(walking.begin(), walking.end(), id) != walking.end()) continue;
    if (walking.size() > kMaxDepth) {
      skipped.push_back(childPath);
      continue;
    }
    const int childFd = OpenDirectory(dirfd(dir.dir), name.c_str());
    if (childFd < 0) {
      skipped.push_back(childPath);
      continue;
    }
    records_.push_back({false, HostTreeRecord::DirectoryStart, name, 0});
    walking.push_back(id);
    ScanDirectory(childFd, childPath, walking, skipped);
    walking.pop_back();
    records_.push_back({false, HostTreeRecord::DirectoryEnd, name, 0});
  }
}

}  // namespace kvx
