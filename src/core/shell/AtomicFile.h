#pragma once
// Replacing a file safely. The new content normally goes to a temporary file
// beside the target, which takes the target's place (rename) once complete,
// with the old file's mode, owner and group. Where that would change the
// file itself (it has other hard links, it belongs to someone we cannot give
// a new file to, or its directory is not writable), the content is staged
// first and then written over the old file in place, which is restored from
// a copy if that write fails. Either way a failure leaves the old content.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx {

class AtomicFile {
public:
  AtomicFile() = default;
  ~AtomicFile();  // discards what was not committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Prepares the replacement of `target`. A target that is a symbolic link
  // is replaced where the link points.
  bool Open(const std::string& target);
  // True when every byte was written.
  bool Write(const void* data, std::size_t length);
  // The same, leaving a hole for each whole block of zeros (kHoleBytes,
  // aligned in the file): it reads back as zeros, and is neither written
  // nor flushed, as cp makes sparse copies.
  bool WriteSparse(const void* data, std::size_t length);
  static constexpr std::size_t kHoleBytes = 4096;
  // Flushes the content's data to the disk (fdatasync: the rename records
  // the name and times) and puts it in place. Without `durable` the flush is
  // left to the caller (one flush of many files together costs less).
  bool Commit(bool durable = true);
  // Drops the new content.
  void Discard();
  // errno of the first failure, 0 when none.
  int error() const { return error_; }
  // Whether the old file is overwritten in place rather than replaced.
  bool inPlace() const { return inPlace_; }

private:
  bool OpenInPlace();
  // Starts writing what was written since the last start to the disk,
  // once there is enough of it, so that the flush at the end waits for less.
  void StartWriteback();
  bool CommitInPlace(bool durable);
  bool Fail(int error);

  std::string target_;
  std::string temp_;      // the temporary file beside the target (rename mode)
  int fd_ = -1;           // where Write goes: the temporary or the staging file
  int targetFd_ = -1;     // the old file, in place mode
  bool inPlace_ = false;
  int error_ = 0;
  std::uint64_t size_ = 0;  // of the new content
  std::uint64_t writebackFrom_ = 0;  // where the data not yet on its way to the disk starts
};

}  // namespace kvx
