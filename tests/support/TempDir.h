#pragma once
// A fresh directory for one test, removed with everything in it afterwards.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvx::test {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Runs a command line through /bin/sh; stdout and exit status.
struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};
CommandResult RunCommand(const std::string& commandLine);
// Whether a program is on PATH.
bool HaveProgram(const std::string& name);
// Quotes text for /bin/sh.
std::string ShellQuote(const std::string& text);

// Skips a test when one of the programs it runs is missing.
#define REQUIRE_PROGRAMS(...)                                                 \
  for (const char* program : {__VA_ARGS__})                                   \
    if (!::kvx::test::HaveProgram(program)) GTEST_SKIP() << program << " is not installed"

}  // namespace kvx::test
