#include "batch/ListFileReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx {

ListFileReader::~ListFileReader() { Close(); }

bool ListFileReader::Open(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st{};
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return false;
  }
  unread_ = static_cast<std::uint64_t>(st.st_size);
  buffer_.assign(kBufferBytes, 0);
  position_ = filled_ = 0;
  ended_ = false;
  lineFeedEnds_ = !HasCarriageReturn();
  return true;
}

bool ListFileReader::HasCarriageReturn() {
  std::vector<std::uint8_t> chunk(kBufferBytes);
  std::uint64_t offset = 0;
  while (offset < unread_) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), unread_ - offset));
    const ssize_t n = ::pread(fd_, chunk.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;  // unreadable: keep the usual rule
    const auto end = chunk.begin() + n;
    const auto zero = std::find(chunk.begin(), end, 0);
    if (std::find(chunk.begin(), zero, '\r') != zero) return true;
    if (zero != end) return false;  // the text ends here
    offset += static_cast<std::uint64_t>(n);
  }
  return false;
}

int ListFileReader::NextByte() {
  if (position_ == filled_) {
    if (fd_ < 0 || unread_ == 0) return -1;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), unread_));
    ssize_t n;
    do n = ::read(fd_, buffer_.data(), want);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      unread_ = 0;
      return -1;
    }
    unread_ -= static_cast<std::uint64_t>(n);
    position_ = 0;
    filled_ = static_cast<std::size_t>(n);
  }
  return buffer_[position_++];
}

bool ListFileReader::ReadLine(std::string& line, std::size_t capacity) {
  line.clear();
  if (fd_ < 0 || ended_ || capacity < 2) return false;
  const int lineEnd = lineFeedEnds_ ? '\n' : '\r';
  for (;;) {
    const int c = NextByte();
    if (c <= 0) {
      // The end of the file, or a zero byte: the end of the text.
      ended_ = true;
      return !line.empty();
    }
    if (c == lineEnd) return true;
    if (c == '\n') continue;
    line.push_back(static_cast<char>(c));
    if (line.size() == capacity - 1) {
      // The line is full: skip the rest of it with its end.
      for (int d = NextByte(); d != lineEnd; d = NextByte())
        if (d <= 0) {
          ended_ = true;
          break;
        }
      return true;
    }
  }
}

void ListFileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  buffer_.shrink_to_fit();
  position_ = filled_ = 0;
  unread_ = 0;
  ended_ = true;
}

}  // namespace kvx
