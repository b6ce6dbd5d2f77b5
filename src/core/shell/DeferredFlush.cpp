#include "shell/DeferredFlush.h"

#include "shell/PathUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace kvx {

namespace {

// A file's data (and the size that reaches it), or a directory's entries.
int FlushPath(const std::string& path, bool directory) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
  if (fd < 0) return errno;
  const int synced = directory ? ::fsync(fd) : ::fdatasync(fd);
  // EINVAL: a device such as /dev/null, with nothing to flush.
  const int error = synced == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}

// The directory whose entry names the file (for a symbolic link, its target's).
std::string HoldingDirectory(const std::string& path) {
  char resolved[PATH_MAX];
  const std::string dir = DirectoryPart(realpath(path.c_str(), resolved) ? std::string(resolved) : path);
  return dir.empty() ? "." : dir;
}

}  // namespace

void DeferredFlush::Add(const std::string& path) {
  files_.push_back(path);
#ifdef __linux__
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(fd);
#endif
}

int DeferredFlush::Flush(std::string* failed) {
  int error = 0;
  auto note = [&](int why, const std::string& path) {
    if (why == 0 || error != 0) return;
    error = why;
    if (failed) *failed = path;
  };
  std::vector<std::string> directories;
  for (const std::string& file : files_) {
    note(FlushPath(file, false), file);
    std::string dir = HoldingDirectory(file);
    if (std::find(directories.begin(), directories.end(), dir) == directories.end())
      directories.push_back(std::move(dir));
  }
  for (const std::string& dir : directories) note(FlushPath(dir, true), dir);
  files_.clear();
  return error;
}

}  // namespace kvx
