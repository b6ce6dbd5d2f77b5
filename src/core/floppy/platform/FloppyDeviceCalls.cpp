#include "floppy/platform/FloppyDeviceCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kvx {

namespace {

int Result(long r) { return r < 0 ? -errno : static_cast<int>(r); }

class HostCalls : public FloppyDeviceCalls {
public:
  int Open(const std::string& path, int flags) override { return Result(::open(path.c_str(), flags | O_CLOEXEC)); }
  void Close(int fd) override { ::close(fd); }
  int Ioctl(int fd, unsigned long request, void* argument) override { return Result(::ioctl(fd, request, argument)); }
  long Pread(int fd, void* buffer, std::size_t bytes, long long offset) override {
    const ssize_t r = ::pread(fd, buffer, bytes, static_cast<off_t>(offset));
    return r < 0 ? -errno : r;
  }
  long Pwrite(int fd, const void* buffer, std::size_t bytes, long long offset) override {
    const ssize_t r = ::pwrite(fd, buffer, bytes, static_cast<off_t>(offset));
    return r < 0 ? -errno : r;
  }
  int Fsync(int fd) override { return Result(::fsync(fd)); }
  int Stat(const std::string& path, unsigned& minor, bool& blockDevice) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -errno;
    minor = ::minor(st.st_rdev);
    blockDevice = S_ISBLK(st.st_mode);
    return 0;
  }
};

}  // namespace

FloppyDeviceCalls& HostFloppyCalls() {
  static HostCalls calls;
  return calls;
}

}  // namespace kvx
