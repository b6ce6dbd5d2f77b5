// Images written by the tool must satisfy dosfstools and mtools, and images
// written by them must list as mtools lists them.

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace kvx::test {
namespace {

struct FormatCase {
  const char* option;
  std::uint32_t bytes;
  std::uint8_t media;
};
const FormatCase kFormats[] = {
    {"160K", 163840, 0xFD},  {"180K", 184320, 0xFD},  {"'320 Kb'", 327680, 0xFD}, {"360K", 368640, 0xFD},
    {"720K", 737280, 0xF9},  {"1.2M", 1228800, 0xF9}, {"'1.44 Mb'", 1474560, 0xF0}, {"2.88M", 2949120, 0xF0},
    {"820K", 839680, 0xF9},  {"1.72M", 1763328, 0xF0},
};

TEST(Peers, NewImagesOfEveryFormatAreCleanAndReadable) {
  REQUIRE_PROGRAMS("fsck.fat", "mdir");
  TempDir dir;
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.option);
    const std::string img = ShellQuote(dir / "new.ima");
    ASSERT_EQ(Cli(std::string("new --force --format ") + f.option + " " + img).exitCode, 0);
    const auto bytes = ReadFileBytes(dir / "new.ima");
    EXPECT_EQ(bytes.size(), f.bytes);
    EXPECT_EQ(bytes[0x15], f.media);
    const CommandResult fsck = RunCommand("fsck.fat -n " + img);
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
    const CommandResult mdir = RunCommand("mdir -i " + img + " ::/");
    EXPECT_EQ(mdir.exitCode, 0) << mdir.err;
    EXPECT_NE(mdir.out.find("No files"), std::string::npos) << mdir.out;
  }
}

TEST(Peers, ImagesFromMkfsAndMcopyListAsMdirListsThem) {
  REQUIRE_PROGRAMS("mkfs.fat", "mformat", "mcopy", "mmd", "mdir");
  TempDir dir;
  const std::string host = dir / "host";
  std::filesystem::create_directories(host);
  // Files with fixed times; mcopy -m keeps them.
  struct HostFile {
    const char* name;
    std::size_t size;
    const char* when;
  } files[] = {{"README.TXT", 1234, "2001-02-03 04:05:06"},  {"EMPTY.DAT", 0, "1999-12-31 23:59:58"},
               {"BIG.BIN", 70000, "2024-06-15 12:00:00"},    {"NOEXT", 513, "1980-01-01 00:00:00"},
               {"Long name here.txt", 42, "2010-10-10 10:10:10"}};
  for (const HostFile& f : files) {
    WriteFileBytes(host + "/" + f.name, std::vector<std::uint8_t>(f.size, 'k'));
    ASSERT_EQ(RunCommand("touch -d " + ShellQuote(f.when) + " " + ShellQuote(host + "/" + f.name)).exitCode, 0);
  }
  const char* makers[] = {
      "mkfs.fat -C -n ARCHIVE {} 1440",
      "mkfs.fat -C {} 720",
      "mformat -C -f 360 -v OLDDISK -i {} ::",
      "mformat -C -f 2880 -i {} ::",
  };
  for (const char* maker : makers) {
    SCOPED_TRACE(maker);
    const std::string img = ShellQuote(dir / "peer.ima");
    std::filesystem::remove(dir / "peer.ima");
    std::string make = maker;
    make.replace(make.find("{}"), 2, img);
    ASSERT_EQ(RunCommand(make).exitCode, 0);
    const std::string i = " -i " + img + " ";
    auto put = [&](const std::string& name, const std::string& target) {
      ASSERT_EQ(RunCommand("mcopy -m" + i + ShellQuote(host + "/" + name) + " " + ShellQuote(target)).exitCode, 0);
    };
    ASSERT_EQ(RunCommand("mmd" + i + "::/GAMES ::/GAMES/CHESS ::/DOCS").exitCode, 0);
    put("README.TXT", "::/README.TXT");
    put("EMPTY.DAT", "::/GAMES/EMPTY.DAT");
    put("BIG.BIN", "::/GAMES/CHESS/BIG.BIN");
    put("NOEXT", "::/DOCS/NOEXT");
    put("Long name here.txt", "::/DOCS/Long name here.txt");
    ASSERT_EQ(RunCommand("mdel" + i + "::/README.TXT && mcopy -m" + i + ShellQuote(host + "/README.TXT") +
                         " ::/AGAIN.TXT").exitCode, 0)
        << "a deleted entry stays in the root";

    const CommandResult mdir = RunCommand("mdir -/ -a" + i + "::/");
    ASSERT_EQ(mdir.exitCode, 0);
    const CommandResult ls = Cli("ls -R " + img);
    ASSERT_EQ(ls.exitCode, 0) << ls.err;
    const Listing expected = ParseMdir(mdir.out);
    EXPECT_EQ(expected.size(), 8u) << mdir.out;
    EXPECT_EQ(ParseLs(ls.out), expected) << "mdir:\n" << mdir.out << "\nls:\n" << ls.out;

    const CommandResult info = Cli("info " + img);
    std::smatch serial;
    ASSERT_TRUE(std::regex_search(mdir.out, serial, std::regex("Serial Number is ([0-9A-F]{4}-[0-9A-F]{4})")));
    EXPECT_NE(info.out.find(serial[1].str()), std::string::npos) << info.out;
    std::smatch free;
    ASSERT_TRUE(std::regex_search(mdir.out, free, std::regex(R"(([\d ]+) bytes free)")));
    std::string digits = std::regex_replace(free[1].str(), std::regex(" "), "");
    EXPECT_NE(info.out.find("Free space:         " + digits + " bytes"), std::string::npos) << info.out;
  }
}

TEST(Peers, LabelsMatchMdir) {
  REQUIRE_PROGRAMS("mkfs.fat");
  TempDir dir;
  ASSERT_EQ(RunCommand("mkfs.fat -C -n SPRING " + ShellQuote(dir / "l.ima") + " 1440").exitCode, 0);
  const CommandResult r = Cli("ls " + ShellQuote(dir / "l.ima"));
  EXPECT_NE(r.out.find("Volume in image is SPRING"), std::string::npos) << r.out;
  const CommandResult info = Cli("info " + ShellQuote(dir / "l.ima"));
  EXPECT_NE(info.out.find("Label:              SPRING"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace kvx::test
