// Preloaded into the command-line tool by tests: records every call that
// flushes to the disk (fsync, fdatasync, syncfs, sync) and every rename, one
// line each, in the file KAVORNIX_TEST_SYNC_LOG names: "fdatasync PATH",
// "fsync PATH", "syncfs PATH", "sync", "rename FROM TO". PATH is where the
// descriptor leads (a file no name refers to ends in " (deleted)").

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

void Record(const char* call, const char* a, const char* b) {
  const char* log = std::getenv("KAVORNIX_TEST_SYNC_LOG");
  if (!log) return;
  char line[8400];
  const int n = std::snprintf(line, sizeof line, "%s%s%s%s%s\n", call, a ? " " : "", a ? a : "", b ? " " : "",
                              b ? b : "");
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (n > 0) (void)!write(fd, line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
  close(fd);
}

void RecordFd(const char* call, int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  Record(call, path, nullptr);
}

template <class Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static auto real = Real<int (*)(int)>("fsync");
  RecordFd("fsync", fd);
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static auto real = Real<int (*)(int)>("fdatasync");
  RecordFd("fdatasync", fd);
  return real(fd);
}

extern "C" int syncfs(int fd) {
  static auto real = Real<int (*)(int)>("syncfs");
  RecordFd("syncfs", fd);
  return real(fd);
}

extern "C" void sync() {
  static auto real = Real<void (*)()>("sync");
  Record("sync", nullptr, nullptr);
  real();
}

extern "C" int rename(const char* from, const char* to) {
  static auto real = Real<int (*)(const char*, const char*)>("rename");
  Record("rename", from, to);
  return real(from, to);
}
