#include "FuzzSandbox.h"

#include "FuzzCheck.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace kvx::fuzz {

namespace fs = std::filesystem;

namespace {

void ExpectOnly(const fs::path& dir, const std::set<std::string>& allowed) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (!allowed.count(entry.path().filename().string()))
      CheckFailed("written outside the extraction directory: " + entry.path().string());
}

}  // namespace

std::string FuzzTempBase() {
  if (const char* base = std::getenv("KAVORNIX_FUZZ_TMP"); base && *base) return base;
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path().string();
}

Sandbox::Sandbox(const std::string& name) {
  root_ = FuzzTempBase() + "/kavornix-fuzz-" + name + "-" + std::to_string(getpid());
  scratch_ = root_ + "/scratch";
  out_ = root_ + "/a/b/out";
  std::error_code ec;
  fs::remove_all(root_, ec);
  fs::create_directories(scratch_);
  fs::create_directories(out_);
}

Sandbox::~Sandbox() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void Sandbox::CheckAndEmptyOut() const {
  ExpectOnly(root_, {"scratch", "a"});
  ExpectOnly(root_ + "/a", {"b"});
  ExpectOnly(root_ + "/a/b", {"out"});
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(out_, ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace kvx::fuzz
