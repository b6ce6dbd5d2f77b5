// Preloaded into the command-line tool by tests: raises a signal right after
// the first write to a file whose name contains KAVORNIX_TEST_SIGNAL_FILE,
// so that an interrupt arrives in the middle of writing that file.
// KAVORNIX_TEST_SIGNAL is the signal's number (SIGINT when unset).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

extern "C" ssize_t write(int fd, const void* buffer, size_t length) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  static bool raised = false;
  const ssize_t written = real(fd, buffer, length);
  const char* name = std::getenv("KAVORNIX_TEST_SIGNAL_FILE");
  if (raised || !name || fd <= 2) return written;
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return written;
  path[n] = '\0';
  if (!std::strstr(path, name)) return written;
  raised = true;
  const char* number = std::getenv("KAVORNIX_TEST_SIGNAL");
  std::raise(number ? std::atoi(number) : SIGINT);
  return written;
}
