#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kvx::test {
namespace {

CommandResult Cli(const std::string& args) { return RunCommand(ShellQuote(KAVORNIX_CLI) + " " + args); }

TEST(Cli, Version) {
  const CommandResult r = Cli("--version");
  EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
}  // namespace kvx::test
