#include "batch/ListFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kvx {

ListFileWriter::~ListFileWriter() { Close(); }

bool ListFileWriter::Create(const std::string& path) {
  Close();
  failed_ = false;
  created_ = false;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  created_ = true;
  buffer_.clear();
  buffer_.reserve(kBufferBytes);
  return true;
}

bool ListFileWriter::WriteLine(std::string_view text) {
  if (fd_ < 0) {
    failed_ = failed_ || created_;
    return false;
  }
  auto put = [this](std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t room = kBufferBytes - buffer_.size();
      const std::size_t n = std::min(room, bytes.size());
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
      bytes.remove_prefix(n);
      if (buffer_.size() == kBufferBytes && !Flush()) return false;
    }
    return true;
  };
  return put(text) && put("\r\n");
}

bool ListFileWriter::Flush() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A short write closes the file: nothing more goes into it.
      failed_ = true;
      CloseFile();
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

void ListFileWriter::CloseFile() {
  if (fd_ >= 0 && ::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  buffer_.clear();
  buffer_.shrink_to_fit();
}

bool ListFileWriter::Close() {
  if (fd_ >= 0 && !buffer_.empty()) Flush();
  CloseFile();
  const bool ok = created_ && !failed_;
  created_ = false;
  return ok;
}

}  // namespace kvx
