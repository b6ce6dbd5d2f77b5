#pragma once
// Writes an image list file line by line through a buffer, each line ended
// by CR LF. After a short write nothing more is written and every later call
// reports the failure.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

class ListFileWriter {
public:
  static constexpr std::size_t kBufferBytes = 32768;

  ListFileWriter() = default;
  ~ListFileWriter();  // closes the file
  ListFileWriter(const ListFileWriter&) = delete;
  ListFileWriter& operator=(const ListFileWriter&) = delete;

  // Creates the file; an existing file is emptied.
  bool Create(const std::string& path);
  // The text and CR LF; false once any write failed.
  bool WriteLine(std::string_view text);
  // Writes what is buffered and closes; true when every write was complete.
  bool Close();

  bool IsOpen() const { return fd_ >= 0; }
  bool failed() const { return failed_; }

private:
  bool Flush();
  void CloseFile();

  int fd_ = -1;
  bool created_ = false;
  bool failed_ = false;
  std::vector<char> buffer_;
};

}  // namespace kvx
