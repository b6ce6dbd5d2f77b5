#pragma once
// Replacing a file safely: the new content goes to a temporary file beside
// the target, which is renamed over the target only once it is complete. A
// failure leaves the old file as it was and no temporary file behind.

#include <cstddef>
#include <string>

namespace kvx {

class AtomicFile {
public:
  AtomicFile() = default;
  ~AtomicFile();  // discards an uncommitted temporary file
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file for `target`. A target that is a symbolic
  // link is replaced where the link points.
  bool Open(const std::string& target);
  // True when every byte was written.
  bool Write(const void* data, std::size_t length);
  // Flushes to the disk and renames over the target. Without `durable` the
  // flush is left to the caller (one sync after many files costs less).
  bool Commit(bool durable = true);
  // Removes the temporary file.
  void Discard();
  // errno of the first failure, 0 when none.
  int error() const { return error_; }

private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace kvx
