#pragma once
// The tool run on a terminal in tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kvx::test {

// The tool run on a terminal (a pseudo-terminal for all its input and
// output), so that its questions can be answered as a person does.
class TerminalRun {
public:
  explicit TerminalRun(const std::string& commandLine) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const std::string slave = ptsname(master_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int fd = open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
      if (fd < 0) _exit(127);
      dup2(fd, 0), dup2(fd, 1), dup2(fd, 2);
      execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TerminalRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // Reads what the tool shows until `text` appears after what was seen
  // before; false when the tool ended or took too long.
  bool WaitFor(const std::string& text) {
    const std::size_t from = seen_;
    for (;;) {
      const std::size_t at = output.find(text, from);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (!ReadSome()) return false;
    }
  }
  void Type(const std::string& line) {
    const std::string typed = line + "\n";
    EXPECT_EQ(write(master_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  }
  // Reads to the end; the exit status.
  int Finish() {
    while (ReadSome()) {
    }
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // How often `text` appeared.
  int Count(const std::string& text) const {
    int n = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
  }

  std::string output;

private:
  bool ReadSome() {
    pollfd p{master_, POLLIN, 0};
    if (master_ < 0 || poll(&p, 1, 30000) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // EIO once the tool has closed the terminal
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  int master_ = -1;
  pid_t pid_ = -1;
  std::size_t seen_ = 0;
};

}  // namespace kvx::test
