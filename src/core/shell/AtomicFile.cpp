#include "shell/AtomicFile.h"

#include "shell/PathUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kvx {

namespace {

bool WriteAll(int fd, const char* p, std::size_t length, off_t at) {
  while (length > 0) {
    const ssize_t n = at < 0 ? ::write(fd, p, length) : ::pwrite(fd, p, length, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    length -= static_cast<std::size_t>(n);
    if (at >= 0) at += n;
  }
  return true;
}

// Copies `length` bytes of `from` (from its start) to `to` at offset 0.
bool CopyContent(int from, int to, off_t length) {
  std::vector<char> buffer(65536);
  for (off_t at = 0; at < length;) {
    const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n), at)) return false;
    at += n;
  }
  return true;
}

// A file no name refers to, in the temporary directory: gone when closed.
int AnonymousFile() {
  std::error_code ec;
  std::string dir = std::filesystem::temp_directory_path(ec).string();
  if (ec || dir.empty()) dir = "/tmp";
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT)) return fd;
  std::string name = JoinPath(dir, "kavornix.XXXXXX");
  fd = mkstemp(name.data());
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

bool AtomicFile::Open(const std::string& target) {
  Discard();
  error_ = 0;
  inPlace_ = false;
  size_ = 0;
  writebackFrom_ = 0;
  target_ = target;
  char resolved[PATH_MAX];
  struct stat link{};
  if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(target.c_str(), resolved))
    target_ = resolved;

  struct stat old{};
  const bool exists = stat(target_.c_str(), &old) == 0;
  // Other names for the same file would keep the old content after a rename.
  if (exists && S_ISREG(old.st_mode) && old.st_nlink > 1) return OpenInPlace();

  const std::string dir = DirectoryPart(target_);
  temp_ = JoinPath(dir.empty() ? "." : dir, "." + target_.substr(FileNamePart(target_)) + ".XXXXXX");
  fd_ = mkstemp(temp_.data());
  if (fd_ < 0) {
    const int why = errno;
    temp_.clear();
    // A directory we may not write in: the file itself may still be writable.
    if (exists && S_ISREG(old.st_mode) && (why == EACCES || why == EPERM)) return OpenInPlace();
    return Fail(why);
  }
  if (!exists) {
    fchmod(fd_, NewFileMode());
    return true;
  }
  // The replacement keeps the old file's mode, owner and group; when we
  // cannot give it those, the old file is written in place instead.
  if (fchown(fd_, old.st_uid, old.st_gid) != 0 && S_ISREG(old.st_mode)) {
    Discard();
    return OpenInPlace();
  }
  fchmod(fd_, old.st_mode & 07777);
  return true;
}

bool AtomicFile::OpenInPlace() {
  inPlace_ = true;
  targetFd_ = ::open(target_.c_str(), O_RDWR | O_CLOEXEC);
  if (targetFd_ < 0) return Fail(errno);
  fd_ = AnonymousFile();
  if (fd_ < 0) {
    const int why = errno;
    Discard();
    return Fail(why);
  }
  return true;
}

bool AtomicFile::Write(const void* data, std::size_t length) {
  if (fd_ < 0) return false;
  if (!WriteAll(fd_, static_cast<const char*>(data), length, -1)) return Fail(errno);
  size_ += length;
  StartWriteback();
  return true;
}

bool AtomicFile::WriteSparse(const void* data, std::size_t length) {
  if (fd_ < 0) return false;
  static const char kZeros[kHoleBytes] = {};
  const char* p = static_cast<const char*>(data);
  // The block at `at`: up to the next block boundary of the file; whether
  // it is a whole block of zeros.
  auto block = [&](std::size_t at, bool& zero) {
    const std::size_t n = std::min<std::size_t>(length - at, kHoleBytes - (size_ + at) % kHoleBytes);
    zero = n == kHoleBytes && std::memcmp(p + at, kZeros, kHoleBytes) == 0;
    return n;
  };
  // Runs of data blocks are written, runs of zero blocks skipped.
  for (std::size_t at = 0; at < length;) {
    bool zero = false, next = false;
    std::size_t end = at + block(at, zero);
    while (end < length) {
      const std::size_t n = block(end, next);
      if (next != zero) break;
      end += n;
    }
    if (zero ? ::lseek(fd_, static_cast<off_t>(end - at), SEEK_CUR) < 0
             : !WriteAll(fd_, p + at, end - at, -1))
      return Fail(errno);
    at = end;
  }
  size_ += length;
  StartWriteback();
  return true;
}

void AtomicFile::StartWriteback() {
  constexpr std::uint64_t kWritebackBytes = 256 * 1024;
  if (size_ - writebackFrom_ < kWritebackBytes) return;
  // Only a hint: a failure shows at the flush.
  sync_file_range(fd_, static_cast<off_t>(writebackFrom_), static_cast<off_t>(size_ - writebackFrom_),
                  SYNC_FILE_RANGE_WRITE);
  writebackFrom_ = size_;
}

bool AtomicFile::Commit(bool durable) {
  if (fd_ < 0) return false;
  // A hole at the end is not in the file until its size reaches past it.
  if (error_ == 0 && ftruncate(fd_, static_cast<off_t>(size_)) != 0) Fail(errno);
  if (inPlace_) {
    const bool ok = error_ == 0 && CommitInPlace(durable);
    Discard();
    return ok;
  }
  bool ok = error_ == 0;
  // The data, and the size that reaches it; the rename records the rest.
  if (ok && durable && fdatasync(fd_) != 0) ok = Fail(errno);
  if (::close(fd_) != 0 && ok) ok = Fail(errno);
  fd_ = -1;
  if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) ok = Fail(errno);
  if (!ok) unlink(temp_.c_str());
  temp_.clear();
  return ok;
}

// The staged content goes over the old file. A copy of the old content is
// taken first; if the overwrite fails, it is put back.
bool AtomicFile::CommitInPlace(bool durable) {
  struct stat staged{}, old{};
  if (fstat(fd_, &staged) != 0 || fstat(targetFd_, &old) != 0) return Fail(errno);
  const int backup = AnonymousFile();
  if (backup < 0) return Fail(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closeBackup{backup};
  if (!CopyContent(targetFd_, backup, old.st_size)) return Fail(errno);

  // Room for the longer content is taken before the first byte changes.
  if (staged.st_size > old.st_size) {
    const int taken = posix_fallocate(targetFd_, 0, staged.st_size);
    if (taken != 0 && taken != EOPNOTSUPP && taken != EINVAL) return Fail(taken);
  }
  bool ok = CopyContent(fd_, targetFd_, staged.st_size) && ftruncate(targetFd_, staged.st_size) == 0 &&
            (!durable || fdatasync(targetFd_) == 0);
  if (ok) return true;
  const int why = errno;
  // Put the old content back.
  if (CopyContent(backup, targetFd_, old.st_size) && ftruncate(targetFd_, old.st_size) == 0) fdatasync(targetFd_);
  return Fail(why);
}

void AtomicFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (targetFd_ >= 0) {
    ::close(targetFd_);
    targetFd_ = -1;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace kvx
