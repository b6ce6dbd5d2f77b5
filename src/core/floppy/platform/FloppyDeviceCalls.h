#pragma once
// The host calls the Linux floppy backend makes, behind one seam so that
// tests can fake the driver's answers.

#include <cstddef>
#include <string>

namespace kvx {

class FloppyDeviceCalls {
public:
  virtual ~FloppyDeviceCalls() = default;
  // Each returns its result (descriptor, byte count, 0) or -errno.
  virtual int Open(const std::string& path, int flags) = 0;
  virtual void Close(int fd) = 0;
  virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
  virtual long Pread(int fd, void* buffer, std::size_t bytes, long long offset) = 0;
  virtual long Pwrite(int fd, const void* buffer, std::size_t bytes, long long offset) = 0;
  virtual int Fsync(int fd) = 0;
  // 0 with the device's minor number and whether it is a block device, or -errno.
  virtual int Stat(const std::string& path, unsigned& minor, bool& blockDevice) = 0;
};

// The real system calls.
FloppyDeviceCalls& HostFloppyCalls();

}  // namespace kvx
