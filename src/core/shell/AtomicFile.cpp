#include "shell/AtomicFile.h"

#include "shell/PathUtils.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx {

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::string& target) {
  Discard();
  error_ = 0;
  target_ = target;
  char resolved[PATH_MAX];
  struct stat link{};
  if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(target.c_str(), resolved))
    target_ = resolved;

  std::string dir = DirectoryPart(target_);
  temp_ = JoinPath(dir.empty() ? "." : dir, "." + target_.substr(FileNamePart(target_)) + ".XXXXXX");
  fd_ = mkstemp(temp_.data());
  if (fd_ < 0) {
    error_ = errno;
    temp_.clear();
    return false;
  }
  // Keep the mode of the file replaced; a new file gets the usual mode.
  struct stat old{};
  mode_t mode;
  if (stat(target_.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd_, mode);
  return true;
}

bool AtomicFile::Write(const void* data, std::size_t length) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = ::write(fd_, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error_ == 0) error_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

bool AtomicFile::Commit(bool durable) {
  if (fd_ < 0) return false;
  bool ok = error_ == 0 && (!durable || fsync(fd_) == 0);
  if (!ok && error_ == 0) error_ = errno;
  if (::close(fd_) != 0 && ok) {
    ok = false;
    error_ = errno;
  }
  fd_ = -1;
  if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error_ = errno;
  }
  if (!ok) {
    unlink(temp_.c_str());
  }
  temp_.clear();
  return ok;
}

void AtomicFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace kvx
