#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx::test {
namespace {

TEST(Cli, HelpVersionAndUsageErrors) {
  CommandResult r = Cli("--version");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("kavornix-cli ", 0), 0u);
  r = Cli("--help");
  EXPECT_EQ(r.exitCode, 0);
  for (const char* command : {"new", "ls", "info", "copy"}) EXPECT_NE(r.out.find(command), std::string::npos);
  r = Cli("ls --help");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--sort"), std::string::npos);

  const char* wrong[] = {"", "frobnicate", "new", "new a b", "new x.ima --format 1.4M", "ls",
                         "ls a.ima --sort colour", "ls a.ima --bogus", "copy a.ima", "copy a b --truncate --full",
                         "new x.ima --format"};
  for (const char* args : wrong) {
    r = Cli(args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_TRUE(r.out.empty()) << args;
    EXPECT_FALSE(r.err.empty()) << args;
  }
}

TEST(Cli, NewRefusesToReplaceAFileUnlessForced) {
  TempDir dir;
  const std::string img = ShellQuote(dir / "a.ima");
  ASSERT_EQ(Cli("new " + img).exitCode, 0);
  EXPECT_EQ(std::filesystem::file_size(dir / "a.ima"), 1474560u) << "1.44 MB by default";
  CommandResult r = Cli("new " + img + " --format 360K");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("exists"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(dir / "a.ima"), 1474560u);
  EXPECT_EQ(Cli("new " + img + " --format 360K --force").exitCode, 0);
  EXPECT_EQ(std::filesystem::file_size(dir / "a.ima"), 368640u);
  EXPECT_EQ(Cli("new " + img + " --format 360K --force --truncate").exitCode, 0);
  EXPECT_EQ(std::filesystem::file_size(dir / "a.ima"), 9216u) << "two tracks of nine sectors";
}

TEST(Cli, UnreadableImagesGiveAClearError) {
  TempDir dir;
  WriteFileBytes(dir / "text.txt", std::vector<std::uint8_t>(3000, 'x'));
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"ls " + ShellQuote(dir / "missing.ima"), "No such file"},
      {"info " + ShellQuote(dir / "text.txt"), "no boot sector with 512-byte sectors"},
      {"copy " + ShellQuote(dir / "text.txt") + " " + ShellQuote(dir / "out.ima"), "Error reading file"},
  };
  for (const Case& c : cases) {
    const CommandResult r = Cli(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.ima"));

  ASSERT_EQ(Cli("new " + ShellQuote(dir / "a.ima")).exitCode, 0);
  const CommandResult r = Cli("ls " + ShellQuote(dir / "a.ima") + " '\\nowhere'");
  EXPECT_EQ(r.exitCode, 1);
  // A path that is no directory may name a file: what is missing is the entry.
  EXPECT_NE(r.err.find("no \\nowhere in the image"), std::string::npos) << r.err;
  EXPECT_EQ(Cli("ls " + ShellQuote(dir / "a.ima") + " '\\nowhere\\x'").err,
            "kavornix-cli: no directory \\nowhere in the image\n");
  EXPECT_EQ(Cli("copy " + ShellQuote(dir / "a.ima") + " " + ShellQuote(dir / "no/dir/b.ima")).exitCode, 1);
}

TEST(Cli, CopyDropsHeadersAndTruncates) {
  REQUIRE_PROGRAMS("mcopy", "mmd");
  TempDir dir;
  const std::string img = ShellQuote(dir / "a.ima");
  ASSERT_EQ(Cli("new " + img).exitCode, 0);
  WriteFileBytes(dir / "f.txt", std::vector<std::uint8_t>(20000, 'q'));
  ASSERT_EQ(RunCommand("mmd -i " + img + " ::/SUB && mcopy -i " + img + " " + ShellQuote(dir / "f.txt") +
                       " ::/SUB/F.TXT").exitCode, 0);
  const auto original = ReadFileBytes(dir / "a.ima");

  auto withHeader = std::vector<std::uint8_t>(128, 0x11);
  withHeader.insert(withHeader.end(), original.begin(), original.end());
  WriteFileBytes(dir / "h.ima", withHeader);
  ASSERT_EQ(Cli("copy " + ShellQuote(dir / "h.ima") + " " + ShellQuote(dir / "b.ima")).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / "b.ima"), original);

  ASSERT_EQ(Cli("copy " + img + " " + ShellQuote(dir / "t.ima") + " --truncate").exitCode, 0);
  const auto cut = ReadFileBytes(dir / "t.ima");
  EXPECT_EQ(cut.size() % 18432, 0u);
  EXPECT_LT(cut.size(), original.size());
  const CommandResult info = Cli("info " + img);
  EXPECT_NE(info.out.find("Truncated size:     " + std::to_string(cut.size()) + " bytes"), std::string::npos)
      << info.out;
  EXPECT_EQ(Cli("ls -R " + ShellQuote(dir / "t.ima")).out, Cli("ls -R " + img).out);
  ASSERT_EQ(RunCommand("mcopy -i " + ShellQuote(dir / "t.ima") + " ::/SUB/F.TXT " + ShellQuote(dir / "back.txt"))
                .exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / "back.txt"), ReadFileBytes(dir / "f.txt"));
}

}  // namespace
}  // namespace kvx::test
