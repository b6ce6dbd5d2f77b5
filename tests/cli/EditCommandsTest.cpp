// The commands that change images (inject, rm, mkdir, label, defrag, convert)
// and extract, run as processes. mtools and dosfstools judge the results:
// fsck.fat must find every written image clean, mcopy must read back the
// bytes, and mdir must list the names, sizes and dates we expect.

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t k144Bytes = 1474560;
constexpr std::uintmax_t k144Cylinder = 2 * 18 * 512;

std::string Q(const std::string& text) { return ShellQuote(text); }

// Bytes that differ from file to file and from offset to offset.
std::vector<std::uint8_t> Content(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t x = seed * 2654435761u + 7u;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return bytes;
}

std::time_t LocalTime(const char* when) {
  std::tm tm{};
  std::sscanf(when, "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
              &tm.tm_sec);
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::time_t ModTime(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

// A host file with the given bytes and, when given, modification time.
void HostFile(const std::string& path, const std::vector<std::uint8_t>& bytes, const char* when = nullptr) {
  fs::create_directories(fs::path(path).parent_path());
  WriteFileBytes(path, bytes);
  if (when) {
    ASSERT_EQ(RunCommand("touch -d " + Q(when) + " " + Q(path)).exitCode, 0);
  }
}

// fsck.fat cannot read a cut image, so a cut one is checked as a zero-padded copy.
::testing::AssertionResult Clean(const std::string& img) {
  const auto bytes = ReadFileBytes(img);
  if (bytes.size() < 512) return ::testing::AssertionFailure() << img << " is too short";
  const std::uintmax_t declared = (bytes[0x0B] | bytes[0x0C] << 8) * std::uintmax_t(bytes[0x13] | bytes[0x14] << 8);
  TempDir scratch;
  std::string checked = img;
  if (bytes.size() < declared) {
    checked = scratch / "padded.ima";
    fs::copy_file(img, checked);
    fs::resize_file(checked, declared);
  }
  const CommandResult r = RunCommand("fsck.fat -n " + Q(checked));
  if (r.exitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "fsck.fat -n " << img << ":\n" << r.out << r.err;
}

struct ReadBack {
  std::vector<std::uint8_t> bytes;
  std::time_t mtime;
};
// A file of the image read by mcopy, with the entry's date on the host copy.
std::optional<ReadBack> Mcopy(const std::string& img, const std::string& imagePath) {
  TempDir scratch;
  const std::string out = scratch / "back";
  if (RunCommand("mcopy -n -m -i " + Q(img) + " " + Q("::" + imagePath) + " " + Q(out)).exitCode != 0)
    return std::nullopt;
  return ReadBack{ReadFileBytes(out), ModTime(out)};
}

Listing Mdir(const std::string& img) { return ParseMdir(RunCommand("mdir -/ -a -i " + Q(img) + " ::/").out); }

// Directory dates are the time the directory was made; leave them out.
Listing WithoutDirectoryDates(const Listing& listing) {
  Listing out;
  for (std::string e : listing) {
    const auto dirMark = e.find("|<DIR>|");
    if (dirMark != std::string::npos) e.erase(dirMark + 6);
    out.insert(e);
  }
  return out;
}

// The listing without the entries that start with one of the prefixes.
Listing Without(const Listing& listing, const std::vector<std::string>& prefixes) {
  Listing out;
  for (const std::string& e : listing) {
    bool drop = false;
    for (const std::string& p : prefixes) drop = drop || e.rfind(p, 0) == 0;
    if (!drop) out.insert(e);
  }
  return out;
}

// A host tree: relative paths, directories ending in '/'.
struct HostItem {
  std::vector<std::uint8_t> bytes;
  std::time_t mtime = 0;
};
std::map<std::string, HostItem> Snapshot(const std::string& root) {
  std::map<std::string, HostItem> out;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(item.path(), root).string();
    if (item.is_directory()) out[name + "/"] = {};
    else out[name] = {ReadFileBytes(item.path().string()), ModTime(item.path().string())};
  }
  return out;
}
std::set<std::string> Names(const std::map<std::string, HostItem>& tree) {
  std::set<std::string> out;
  for (const auto& [name, item] : tree) out.insert(name);
  return out;
}

// The sample image, written by mkfs.fat and mcopy alone. The times are even
// seconds, which entries hold exactly.
struct SampleFile {
  const char* imagePath;
  const char* hostPath;  // as the default extraction names it
  std::size_t size;
  const char* when;
};
const SampleFile kSample[] = {
    {"/README.TXT", "README.TXT", 1234, "2001-02-03 04:05:06"},
    {"/Long File Name.text", "Long File Name.text", 42, "2010-10-10 10:10:10"},
    {"/GAMES/EMPTY.DAT", "GAMES/EMPTY.DAT", 0, "1999-12-31 23:59:58"},
    {"/GAMES/CHESS/BOARD.DAT", "GAMES/CHESS/BOARD.DAT", 70000, "2024-06-15 12:00:00"},
    {"/DOCS/NOTE.TXT", "DOCS/NOTE.TXT", 513, "1980-01-01 00:00:00"},
};

std::vector<std::uint8_t> SampleContent(const SampleFile& f) { return Content(f.size, unsigned(f.size)); }

void MakeSample(const TempDir& dir, const std::string& img) {
  ASSERT_EQ(RunCommand("mkfs.fat -C " + Q(img) + " 1440").exitCode, 0);
  ASSERT_EQ(RunCommand("mmd -i " + Q(img) + " ::/GAMES ::/GAMES/CHESS ::/DOCS").exitCode, 0);
  for (const SampleFile& f : kSample) {
    const std::string host = dir / "sample-source";
    HostFile(host, SampleContent(f), f.when);
    ASSERT_EQ(RunCommand("mcopy -m -i " + Q(img) + " " + Q(host) + " " + Q(std::string("::") + f.imagePath))
                  .exitCode, 0);
    fs::remove(host);
  }
}

// ---------------------------------------------------------------- inject

TEST(EditInject, FilesKeepTheirBytesAndDates) {
  REQUIRE_PROGRAMS("fsck.fat", "mcopy", "mdir");
  TempDir dir;
  const std::string img = dir / "a.ima";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  struct Case {
    const char* host;
    const char* entry;
    std::size_t size;
    const char* when;
  } files[] = {
      {"letter.txt", "LETTER.TXT", 1234, "2001-02-03 04:05:07"},  // odd second
      {"EMPTY.DAT", "EMPTY.DAT", 0, "1999-12-31 23:59:58"},
      {"big.bin", "BIG.BIN", 70000, "2024-06-15 12:00:00"},  // more than one copy buffer
      {"a long name.text", "ALONGN~1.TEX", 513, "2010-10-10 10:10:10"},
      {"noext", "NOEXT", 512, "1980-01-01 00:00:00"},
  };
  std::string args = "inject " + Q(img);
  Listing expected;
  for (const Case& f : files) {
    HostFile(dir / f.host, Content(f.size, unsigned(f.size) + 1), f.when);
    args += " " + Q(dir / f.host);
    expected.insert("/|" + std::string(f.entry) + "|" + std::to_string(f.size) + "|" +
                    std::string(f.when).substr(0, 16));
  }
  const CommandResult r = Cli(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Clean(img));
  EXPECT_EQ(Mdir(img), expected);
  for (const Case& f : files) {
    SCOPED_TRACE(f.host);
    const auto back = Mcopy(img, std::string("/") + f.entry);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bytes, Content(f.size, unsigned(f.size) + 1));
    EXPECT_LT(std::abs(double(back->mtime - LocalTime(f.when))), 2.0);
  }
}

TEST(EditInject, DirectoriesGoInWholeWithoutDotFiles) {
  REQUIRE_PROGRAMS("fsck.fat", "mcopy", "mdir");
  TempDir dir;
  const std::string img = dir / "a.ima", tree = dir / "Tree";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  HostFile(tree + "/readme.txt", Content(300, 1), "2005-05-05 05:05:04");
  HostFile(tree + "/.hidden", Content(10, 2));
  HostFile(tree + "/.secret/key.txt", Content(10, 3));
  HostFile(tree + "/sub/data.bin", Content(40000, 4), "2006-06-06 06:06:06");
  HostFile(tree + "/sub/deeper/z.dat", Content(1, 5), "2007-07-07 07:07:06");
  fs::create_directories(tree + "/emptydir");
  HostFile(dir / "extra.txt", Content(77, 6), "2008-08-08 08:08:08");

  ASSERT_EQ(Cli("inject " + Q(img) + " " + Q(tree)).exitCode, 0);
  EXPECT_TRUE(Clean(img));
  Listing expected = {"/|TREE|<DIR>",
                      "/TREE|README.TXT|300|2005-05-05 05:05",
                      "/TREE|SUB|<DIR>",
                      "/TREE|EMPTYDIR|<DIR>",
                      "/TREE/SUB|DATA.BIN|40000|2006-06-06 06:06",
                      "/TREE/SUB|DEEPER|<DIR>",
                      "/TREE/SUB/DEEPER|Z.DAT|1|2007-07-07 07:07"};
  EXPECT_EQ(WithoutDirectoryDates(Mdir(img)), expected);
  const auto data = Mcopy(img, "/TREE/SUB/DATA.BIN");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->bytes, Content(40000, 4));

  for (const char* into : {"'\\TREE\\SUB'", "/TREE/SUB/DEEPER"}) {
    SCOPED_TRACE(into);
    ASSERT_EQ(Cli("inject " + Q(img) + " " + Q(dir / "extra.txt") + " --into " + into).exitCode, 0);
    EXPECT_TRUE(Clean(img));
  }
  expected.insert("/TREE/SUB|EXTRA.TXT|77|2008-08-08 08:08");
  expected.insert("/TREE/SUB/DEEPER|EXTRA.TXT|77|2008-08-08 08:08");
  EXPECT_EQ(WithoutDirectoryDates(Mdir(img)), expected);

  // The same tree again goes into the directory that is there.
  ASSERT_EQ(Cli("inject " + Q(img) + " " + Q(tree) + " --replace yes").exitCode, 0);
  EXPECT_TRUE(Clean(img));
  EXPECT_EQ(WithoutDirectoryDates(Mdir(img)), expected);
}

// "." and ".." name no directory of their own: their contents go in.
TEST(EditInject, DotDirectoriesPutTheirContentsIn) {
  REQUIRE_PROGRAMS("mdir");
  TempDir dir;
  HostFile(dir / "host/sub/inner.txt", Content(10, 1));
  HostFile(dir / "host/top.txt", Content(10, 2));
  for (const std::string& path : {std::string("."), dir / "host/.", dir / "host/sub/.."}) {
    SCOPED_TRACE(path);
    const std::string img = dir / "a.ima";
    ASSERT_EQ(Cli("new --force " + Q(img)).exitCode, 0);
    const CommandResult r = RunCommand("cd " + Q(dir / "host") + " && " + Q(KAVORNIX_CLI) + " inject " + Q(img) +
                                       " " + Q(path));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string listing = RunCommand("mdir -/ -b -i " + Q(img) + " ::").out;
    EXPECT_NE(listing.find("::/top.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("::/sub/inner.txt"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("::/_"), std::string::npos) << listing;
  }
}

TEST(EditInject, ExistingNamesFollowTheReplaceAnswer) {
  REQUIRE_PROGRAMS("fsck.fat", "mcopy");
  TempDir dir;
  const std::string base = dir / "base.ima", img = dir / "a.ima";
  ASSERT_EQ(Cli("new " + Q(base)).exitCode, 0);
  HostFile(dir / "old/one.txt", Content(900, 1), "2000-01-01 10:00:00");
  ASSERT_EQ(Cli("inject " + Q(base) + " " + Q(dir / "old/one.txt")).exitCode, 0);
  HostFile(dir / "one.txt", Content(3000, 2));
  HostFile(dir / "new.txt", Content(20, 3));

  // Where nobody can be asked, the default keeps the file in the image.
  struct Case {
    const char* flags;
    bool replaced;
  } cases[] = {{"--replace no", false}, {"--replace yes", true}, {"", false},
               {"--no", false},         {"--yes", true},         {"--all", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("flags: ") + c.flags);
    fs::copy_file(base, img, fs::copy_options::overwrite_existing);
    const CommandResult r = Cli("inject " + Q(img) + " " + Q(dir / "one.txt") + " " + Q(dir / "new.txt") + " " +
                                c.flags);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Clean(img));
    const auto one = Mcopy(img, "/ONE.TXT");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->bytes, c.replaced ? Content(3000, 2) : Content(900, 1));
    const auto added = Mcopy(img, "/NEW.TXT");
    ASSERT_TRUE(added) << "the other file goes in all the same";
    EXPECT_EQ(added->bytes, Content(20, 3));
  }

  fs::copy_file(base, img, fs::copy_options::overwrite_existing);
  EXPECT_EQ(Cli("inject " + Q(img) + " " + Q(dir / "one.txt") + " --replace no").exitCode, 0);
  EXPECT_EQ(ReadFileBytes(img), ReadFileBytes(base));
}

TEST(EditInject, AFullImageKeepsTheFilesThatFitted) {
  REQUIRE_PROGRAMS("fsck.fat", "mcopy", "mdir");
  TempDir dir;
  const std::string img = dir / "a.ima";
  ASSERT_EQ(Cli("new --format 360K " + Q(img)).exitCode, 0);
  std::string args = "inject " + Q(img);
  for (int i = 1; i <= 5; ++i) {
    HostFile(dir / ("f" + std::to_string(i) + ".bin"), Content(100000, unsigned(i)));
    args += " " + Q(dir / ("f" + std::to_string(i) + ".bin"));
  }
  const CommandResult r = Cli(args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("The file "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("f4.bin cannot be injected. The image is full."), std::string::npos) << r.err;
  EXPECT_TRUE(Clean(img));
  for (int i = 1; i <= 3; ++i) {
    const auto back = Mcopy(img, "/F" + std::to_string(i) + ".BIN");
    ASSERT_TRUE(back) << i;
    EXPECT_EQ(back->bytes, Content(100000, unsigned(i))) << i;
  }
  for (const std::string& e : Mdir(img)) EXPECT_EQ(e.find("F4.BIN"), std::string::npos) << "no part of a file";
}

TEST(EditInject, FailuresLeaveTheImageAlone) {
  TempDir dir;
  const std::string img = dir / "a.ima";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  const auto before = ReadFileBytes(img);
  HostFile(dir / "here.txt", Content(10, 1));
  struct Case {
    std::string args;
    const char* message;
  } cases[] = {
      {Q(dir / "missing.txt"), "missing.txt cannot be injected"},
      {Q(dir / "here.txt") + " --into '\\NOPE'", "NOPE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CommandResult r = Cli("inject " + Q(img) + " " + c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(img), before);
  }
}

// ---------------------------------------------------------------- extract

TEST(EditExtract, TheWholeRootRecreatesTheTreeWithTheEntriesDates) {
  REQUIRE_PROGRAMS("mkfs.fat", "mmd", "mcopy");
  TempDir dir;
  const std::string img = dir / "s.ima", out = dir / "out";
  ASSERT_NO_FATAL_FAILURE(MakeSample(dir, img));
  fs::create_directories(out);
  const CommandResult r = Cli("extract " + Q(img) + " -d " + Q(out));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto tree = Snapshot(out);
  std::set<std::string> expected = {"GAMES/", "GAMES/CHESS/", "DOCS/"};
  for (const SampleFile& f : kSample) expected.insert(f.hostPath);
  EXPECT_EQ(Names(tree), expected);
  for (const SampleFile& f : kSample) {
    SCOPED_TRACE(f.hostPath);
    const auto it = tree.find(f.hostPath);
    ASSERT_NE(it, tree.end());
    EXPECT_EQ(it->second.bytes, SampleContent(f));
    EXPECT_EQ(it->second.mtime, LocalTime(f.when));
  }
}

TEST(EditExtract, MethodsAndPatternsChooseTheFiles) {
  REQUIRE_PROGRAMS("mkfs.fat", "mmd", "mcopy");
  TempDir dir;
  const std::string img = dir / "s.ima";
  ASSERT_NO_FATAL_FAILURE(MakeSample(dir, img));
  struct Case {
    const char* args;
    std::set<std::string> written;
  } cases[] = {
      {"--method flat", {"README.TXT", "Long File Name.text", "EMPTY.DAT", "BOARD.DAT", "NOTE.TXT"}},
      {"--method none", {"README.TXT", "Long File Name.text"}},
      {"'long*'", {"Long File Name.text"}},
      {"'LONGFI~1.TEX'", {"Long File Name.text"}},
      {"'*.TXT'", {"README.TXT"}},
      {"readme.txt", {"README.TXT"}},
      {"'\\GAMES\\*.*'", {"EMPTY.DAT", "CHESS/", "CHESS/BOARD.DAT"}},
      {"'/GAMES/*.*' --method flat", {"EMPTY.DAT", "BOARD.DAT"}},
      {"'\\GAMES\\CHESS\\BOARD.DAT'", {"BOARD.DAT"}},
      {"'*.TXT' '\\DOCS\\*.TXT'", {"README.TXT", "NOTE.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string out = dir / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    const CommandResult r = Cli("extract " + Q(img) + " " + c.args + " -d " + Q(out));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Names(Snapshot(out)), c.written);
  }
}

TEST(EditExtract, ExistingHostFilesFollowTheOverwriteAnswer) {
  REQUIRE_PROGRAMS("mkfs.fat", "mmd", "mcopy");
  TempDir dir;
  const std::string img = dir / "s.ima", out = dir / "out";
  ASSERT_NO_FATAL_FAILURE(MakeSample(dir, img));
  const std::vector<std::uint8_t> mine = Content(5, 99);
  // Where nobody can be asked, the default keeps the host file.
  struct Case {
    const char* flags;
    bool replaced;
  } cases[] = {{"--overwrite no", false}, {"--overwrite yes", true}, {"", false},
               {"--no", false},           {"--yes", true},           {"--all", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("flags: ") + c.flags);
    fs::remove_all(out);
    HostFile(out + "/README.TXT", mine);
    const CommandResult r = Cli("extract " + Q(img) + " --method none -d " + Q(out) + " " + c.flags);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(out + "/README.TXT"), c.replaced ? SampleContent(kSample[0]) : mine);
    EXPECT_EQ(ReadFileBytes(out + "/Long File Name.text"), SampleContent(kSample[1]))
        << "the other file comes out all the same";
  }
}

TEST(EditExtract, NothingToExtractFails) {
  REQUIRE_PROGRAMS("mkfs.fat", "mmd", "mcopy");
  TempDir dir;
  const std::string img = dir / "s.ima", out = dir / "out";
  ASSERT_NO_FATAL_FAILURE(MakeSample(dir, img));
  fs::create_directories(out);
  struct Case {
    std::string args;
    const char* message;
  } cases[] = {
      {"'*.XYZ' -d " + Q(out), "*.XYZ"},
      {"'\\NOPE\\*.*' -d " + Q(out), "NOPE"},
      {"-d " + Q(dir / "no-such-dir"), "no-such-dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CommandResult r = Cli("extract " + Q(img) + " " + c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(out));
  }
  EXPECT_FALSE(fs::exists(dir / "no-such-dir"));
}

// ---------------------------------------------------------------- rm

TEST(EditRemove, FilesPatternsAndEmptyDirectories) {
  REQUIRE_PROGRAMS("mkfs.fat", "mmd", "mcopy", "mdir", "fsck.fat");
  TempDir dir;
  const std::string img = dir / "s.ima";
  ASSERT_NO_FATAL_FAILURE(MakeSample(dir, img));
  struct Step {
    const char* args;
    std::vector<std::string> gone;
  } steps[] = {
      {"'\\README.TXT'", {"/|README.TXT|"}},
      {"'/DOCS/*.TXT'", {"/DOCS|NOTE.TXT|"}},
      {"'\\DOCS'", {"/|DOCS|"}},
      {"'\\GAMES\\CHESS\\BOARD.DAT' '\\GAMES\\CHESS'", {"/GAMES/CHESS|BOARD.DAT|", "/GAMES|CHESS|"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args);
    const Listing before = Mdir(img);
    const CommandResult r = Cli("rm " + Q(img) + " " + s.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Clean(img));
    const Listing after = Mdir(img);
    EXPECT_EQ(after, Without(before, s.gone));
    EXPECT_LT(after.size(), before.size());
  }
}

TEST(EditRemove, RefusalsDeleteNothing) {
  REQUIRE_PROGRAMS("mkfs.fat", "mmd", "mcopy");
  TempDir dir;
  const std::string img = dir / "s.ima";
  ASSERT_NO_FATAL_FAILURE(MakeSample(dir, img));
  const auto before = ReadFileBytes(img);
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"'\\GAMES'", "You cannot delete a non-empty subdirectory"},
      {"'\\*.*'", "You cannot delete a non-empty subdirectory"},  // README.TXT stays too
      {"'\\GAMES\\*.*'", "You cannot delete a non-empty subdirectory"},
      {"'\\NOPE.TXT'", "NOPE.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CommandResult r = Cli("rm " + Q(img) + " " + c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(img), before);
  }
}

TEST(EditRemove, ALongNamedFileGoesWithItsLongNameEntries) {
  REQUIRE_PROGRAMS("mkfs.fat", "mmd", "mcopy", "mdir", "fsck.fat");
  TempDir dir;
  const std::string img = dir / "s.ima";
  ASSERT_NO_FATAL_FAILURE(MakeSample(dir, img));
  const Listing before = Mdir(img);
  const CommandResult r = Cli("rm " + Q(img) + " '\\LONGFI~1.TEX'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Clean(img)) << "no orphaned long-name entries";
  const std::string shown = RunCommand("mdir -a -i " + Q(img) + " ::/").out;
  EXPECT_EQ(shown.find("Long File Name"), std::string::npos) << shown;
  EXPECT_EQ(Mdir(img), Without(before, {"/|LONGFI~1.TEX|"}));
}

// ---------------------------------------------------------------- mkdir

TEST(EditMkdir, NestedDirectoriesAndNamesInUse) {
  REQUIRE_PROGRAMS("fsck.fat", "mcopy", "mdir");
  TempDir dir;
  const std::string img = dir / "a.ima";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  HostFile(dir / "f.txt", Content(700, 1), "2012-12-12 12:12:12");
  ASSERT_EQ(Cli("inject " + Q(img) + " " + Q(dir / "f.txt")).exitCode, 0);
  for (const char* path : {"'\\a'", "'\\A\\b'"}) {
    const CommandResult r = Cli("mkdir " + Q(img) + " " + path);
    EXPECT_EQ(r.exitCode, 0) << path << r.err;
    EXPECT_TRUE(Clean(img)) << path;
  }
  // A file written by a peer into the new directory tells its links are right.
  ASSERT_EQ(RunCommand("mcopy -i " + Q(img) + " " + Q(dir / "f.txt") + " ::/A/B/G.TXT").exitCode, 0);
  EXPECT_TRUE(Clean(img));
  const Listing expected = {"/|F.TXT|700|2012-12-12 12:12", "/|A|<DIR>", "/A|B|<DIR>"};
  Listing shown = WithoutDirectoryDates(Mdir(img));
  EXPECT_EQ(Without(shown, {"/A/B|G.TXT|"}), expected);

  const auto before = ReadFileBytes(img);
  struct Case {
    const char* path;
    const char* message;
  } cases[] = {
      {"'\\A'", "The directory A cannot be created"},
      {"'/A/B'", "The directory B cannot be created"},
      {"'\\F.TXT'", "The directory F.TXT cannot be created"},
      {"'\\NOPE\\X'", "NOPE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CommandResult r = Cli("mkdir " + Q(img) + " " + c.path);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(img), before);
  }
}

TEST(EditMkdir, AFullRootTakesNoMoreEntries) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy", "fsck.fat");
  TempDir dir;
  const std::string img = dir / "a.ima", many = dir / "many";
  ASSERT_EQ(RunCommand("mkfs.fat -C " + Q(img) + " 1440").exitCode, 0);
  for (int i = 0; i < 224; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.DAT", i);
    HostFile(many + "/" + name, {});
  }
  ASSERT_EQ(RunCommand("mcopy -i " + Q(img) + " " + many + "/* ::/").exitCode, 0);
  HostFile(dir / "one.txt", Content(10, 1));
  const auto before = ReadFileBytes(img);

  CommandResult r = Cli("mkdir " + Q(img) + " '\\X'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("The directory X cannot be created: The root directory is full"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFileBytes(img), before);
  r = Cli("inject " + Q(img) + " " + Q(dir / "one.txt"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("one.txt cannot be injected: The root directory is full"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(img), before);
  EXPECT_TRUE(Clean(img));
}

// ---------------------------------------------------------------- label

TEST(EditLabel, SetShowAndClear) {
  REQUIRE_PROGRAMS("mkfs.fat", "mdir", "fsck.fat");
  TempDir dir;
  const std::string img = dir / "a.ima";
  ASSERT_EQ(RunCommand("mkfs.fat -C -n SPRING " + Q(img) + " 1440").exitCode, 0);
  auto show = [&] {
    const CommandResult r = Cli("label " + Q(img));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  };
  auto mdirHead = [&] { return RunCommand("mdir -i " + Q(img) + " ::/").out; };
  EXPECT_EQ(show(), "SPRING\n");

  struct Step {
    const char* args;
    const char* shown;       // by label
    const char* mdirSays;    // first line of mdir
  } steps[] = {
      {"'my disk'", "MY DISK\n", "is MY DISK"},
      {"--clear", "", "has no label"},
      {"ABCDEFGHIJK", "ABCDEFGHIJK\n", "is ABCDEFGHIJK"},
      {"next", "NEXT\n", "is NEXT"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args);
    const CommandResult r = Cli("label " + Q(img) + " " + s.args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(show(), s.shown);
    EXPECT_TRUE(Clean(img));
    EXPECT_NE(mdirHead().find(s.mdirSays), std::string::npos) << mdirHead();
  }

  const auto before = ReadFileBytes(img);
  const CommandResult r = Cli("label " + Q(img) + " ABCDEFGHIJKL");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(ReadFileBytes(img), before);
}

// A mixed-case label from mlabel carries a long-name entry: it goes with the
// label. Characters DOS refuses in a label are refused here too.
TEST(EditLabel, OldLabelsGoWithTheirLongNamesAndBadCharactersAreRefused) {
  REQUIRE_PROGRAMS("mkfs.fat", "mlabel", "fsck.fat");
  TempDir dir;
  const std::string img = dir / "a.ima";
  for (const char* change : {"NEW", "--clear"}) {
    SCOPED_TRACE(change);
    ASSERT_EQ(RunCommand("mkfs.fat -C " + Q(img) + " 1440 && mlabel -i " + Q(img) + " '::My Disk'").exitCode, 0);
    ASSERT_EQ(Cli("label " + Q(img) + " " + change).exitCode, 0);
    const CommandResult fsck = RunCommand("fsck.fat -n " + Q(img));
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out;
    std::filesystem::remove(img);
  }
  ASSERT_EQ(RunCommand("mkfs.fat -C " + Q(img) + " 1440").exitCode, 0);
  const auto before = ReadFileBytes(img);
  for (const char* bad : {"'A*B'", "'A?'", "'X.Y'", "'\"Q\"'", "'A/B'", "'A\\B'", "'[X]'", "'A:B'", "'A;B'",
                          "'A|B'", "'A=B'", "'A,B'", "'A+B'", "'<A>'", "'été'"}) {
    const CommandResult r = Cli("label " + Q(img) + " " + bad);
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_NE(r.err.find("a label cannot hold"), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadFileBytes(img), before);
  ASSERT_EQ(Cli("label " + Q(img) + " 'summer 93'").exitCode, 0);
  EXPECT_EQ(Cli("label " + Q(img)).out, "SUMMER 93\n");
  EXPECT_TRUE(Clean(img));
}

// ---------------------------------------------------------------- defrag

// mshowfat prints a line per file with a <first-last> group per run of clusters.
std::vector<std::size_t> RunsPerFile(const std::string& mshowfat) {
  std::vector<std::size_t> runs;
  std::istringstream in(mshowfat);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) runs.push_back(std::size_t(std::count(line.begin(), line.end(), '<')));
  return runs;
}

TEST(EditDefrag, FragmentedFilesBecomeContiguous) {
  REQUIRE_PROGRAMS("mkfs.fat", "mmd", "mcopy", "mdel", "mshowfat", "mdir", "fsck.fat");
  TempDir dir;
  const std::string img = dir / "a.ima", i = " -i " + Q(img) + " ";
  ASSERT_EQ(RunCommand("mkfs.fat -C " + Q(img) + " 1440").exitCode, 0);
  ASSERT_EQ(RunCommand("mmd" + i + "::/SUB").exitCode, 0);
  std::map<std::string, std::vector<std::uint8_t>> kept;
  auto put = [&](const std::string& imagePath, std::size_t size) {
    const std::string host = dir / "host.bin";
    HostFile(host, Content(size, unsigned(size)), "2020-02-20 20:20:20");
    ASSERT_EQ(RunCommand("mcopy -m" + i + Q(host) + " ::" + imagePath).exitCode, 0);
    kept[imagePath] = Content(size, unsigned(size));
  };
  // Small files, every other one deleted, bigger ones written into the gaps,
  // then one more deleted so that a hole lies before the last data.
  auto del = [&](int n) {
    ASSERT_EQ(RunCommand("mdel" + i + "::/S" + std::to_string(n) + ".BIN").exitCode, 0);
    kept.erase("/S" + std::to_string(n) + ".BIN");
  };
  for (int n = 1; n <= 8; ++n) put("/S" + std::to_string(n) + ".BIN", std::size_t(n) * 7000);
  for (int n : {2, 4, 6, 8}) del(n);
  for (int n = 1; n <= 3; ++n) put("/SUB/G" + std::to_string(n) + ".BIN", std::size_t(n) * 20000 + 5);
  del(7);

  auto showFat = [&] { return RunCommand("mshowfat" + i + "::/*.BIN ::/SUB/*.BIN").out; };
  const auto before = RunsPerFile(showFat());
  ASSERT_EQ(before.size(), kept.size());
  ASSERT_GT(*std::max_element(before.begin(), before.end()), 1u) << "the image is fragmented to begin with";
  ASSERT_EQ(Cli("copy " + Q(img) + " " + Q(dir / "cut-before.ima") + " --truncate").exitCode, 0);
  const Listing listed = Mdir(img);

  const CommandResult r = Cli("defrag " + Q(img));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(fs::file_size(img), k144Bytes);
  EXPECT_TRUE(Clean(img));
  const std::string fat = showFat();
  EXPECT_EQ(RunsPerFile(fat), std::vector<std::size_t>(kept.size(), 1)) << fat;
  EXPECT_EQ(Mdir(img), listed);
  for (const auto& [path, bytes] : kept) {
    const auto back = Mcopy(img, path);
    ASSERT_TRUE(back) << path;
    EXPECT_EQ(back->bytes, bytes) << path;
  }
  ASSERT_EQ(Cli("copy " + Q(img) + " " + Q(dir / "cut-after.ima") + " --truncate").exitCode, 0);
  EXPECT_LT(fs::file_size(dir / "cut-after.ima"), fs::file_size(dir / "cut-before.ima"));
}

// ---------------------------------------------------------------- convert

// Files written by mcopy into an image: a subdirectory and a long name among them.
std::map<std::string, std::vector<std::uint8_t>> FillWithPeer(const TempDir& dir, const std::string& img) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  const std::string i = " -i " + Q(img) + " ";
  EXPECT_EQ(RunCommand("mmd" + i + "::/DIR ::/DIR/INNER").exitCode, 0);
  const std::pair<const char*, std::size_t> list[] = {
      {"/A.TXT", 100},       {"/B.BIN", 40000},       {"/DIR/C.DAT", 1025},
      {"/DIR/INNER/D.BIN", 90000}, {"/Quite long name.text", 3000}, {"/ZERO.DAT", 0},
  };
  for (const auto& [path, size] : list) {
    const std::string host = dir / "host.bin";
    HostFile(host, Content(size, unsigned(size) + 3), "2019-09-19 19:19:18");
    EXPECT_EQ(RunCommand("mcopy -m" + i + Q(host) + " " + Q(std::string("::") + path)).exitCode, 0);
    files[path] = Content(size, unsigned(size) + 3);
  }
  return files;
}

TEST(EditConvert, RoundTripsKeepEveryFile) {
  REQUIRE_PROGRAMS("mkfs.fat", "mformat", "mmd", "mcopy", "mdir", "fsck.fat");
  struct Case {
    const char* maker;
    std::vector<std::pair<const char*, std::uintmax_t>> steps;
  } cases[] = {
      {"mkfs.fat -C {} 1440", {{"720K", 737280}, {"1.44M", 1474560}}},
      {"mformat -C -f 360 -i {} ::", {{"1.2M", 1228800}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maker);
    TempDir dir;
    const std::string img = dir / "a.ima";
    std::string make = c.maker;
    make.replace(make.find("{}"), 2, Q(img));
    ASSERT_EQ(RunCommand(make).exitCode, 0);
    const auto files = FillWithPeer(dir, img);
    const Listing listed = Mdir(img);
    ASSERT_EQ(listed.size(), files.size() + 2);
    for (const auto& [format, bytes] : c.steps) {
      SCOPED_TRACE(format);
      const CommandResult r = Cli("convert " + Q(img) + " --format " + format);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(fs::file_size(img), bytes);
      EXPECT_TRUE(Clean(img));
      EXPECT_EQ(Mdir(img), listed);
      for (const auto& [path, content] : files) {
        const auto back = Mcopy(img, path);
        ASSERT_TRUE(back) << path;
        EXPECT_EQ(back->bytes, content) << path;
      }
    }
  }
}

TEST(EditConvert, WhatCannotFitLeavesTheFileAsItWas) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy");
  TempDir dir;
  const std::string img = dir / "a.ima";
  // 1 MB of data for a 360 KB disk, and 130 root entries for a root of 112.
  HostFile(dir / "mb/BIG.BIN", Content(1000000, 1));
  for (int n = 0; n < 130; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "E%03d.DAT", n);
    HostFile(dir / "entries/" + name, {});
  }
  struct Case {
    const char* source;
    const char* format;
  } cases[] = {{"mb", "360K"}, {"entries", "720K"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    fs::remove(img);
    ASSERT_EQ(RunCommand("mkfs.fat -C " + Q(img) + " 1440").exitCode, 0);
    ASSERT_EQ(RunCommand("mcopy -i " + Q(img) + " " + Q(dir / c.source) + "/* ::/").exitCode, 0);
    const auto before = ReadFileBytes(img);
    const CommandResult r = Cli("convert " + Q(img) + " --format " + c.format);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("The image cannot be changed to the specified format"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(img), before);
  }
}

TEST(EditConvert, OutputFileLeavesTheSourceAlone) {
  REQUIRE_PROGRAMS("mkfs.fat", "mmd", "mcopy", "fsck.fat");
  TempDir dir;
  const std::string img = dir / "a.ima", out = dir / "b.ima";
  ASSERT_EQ(RunCommand("mkfs.fat -C " + Q(img) + " 1440").exitCode, 0);
  const auto files = FillWithPeer(dir, img);
  const auto before = ReadFileBytes(img);
  const CommandResult r = Cli("convert " + Q(img) + " --format 720K -o " + Q(out));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(img), before);
  EXPECT_EQ(fs::file_size(out), 737280u);
  EXPECT_TRUE(Clean(out));
  for (const auto& [path, content] : files) {
    const auto back = Mcopy(out, path);
    ASSERT_TRUE(back) << path;
    EXPECT_EQ(back->bytes, content) << path;
  }
}

// ---------------------------------------------------------------- writing back

TEST(EditWriteBack, ACutImageStaysCutUnlessToldOtherwise) {
  REQUIRE_PROGRAMS("mcopy", "fsck.fat");
  TempDir dir;
  const std::string whole = dir / "whole.ima", cut = dir / "cut.ima", img = dir / "a.ima";
  ASSERT_EQ(Cli("new " + Q(whole)).exitCode, 0);
  HostFile(dir / "first.bin", Content(5000, 1));
  HostFile(dir / "second.bin", Content(60000, 2));
  ASSERT_EQ(Cli("inject " + Q(whole) + " " + Q(dir / "first.bin")).exitCode, 0);
  ASSERT_EQ(Cli("copy " + Q(whole) + " " + Q(cut) + " --truncate").exitCode, 0);
  ASSERT_LT(fs::file_size(cut), k144Bytes);

  struct Case {
    bool fromCut;
    const char* flags;
    bool cutAfter;
  } cases[] = {{true, "", true}, {true, "--full", false}, {false, "", false}, {false, "--truncate", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fromCut ? "cut" : "whole") + " source, flags: " + c.flags);
    fs::copy_file(c.fromCut ? cut : whole, img, fs::copy_options::overwrite_existing);
    const CommandResult r = Cli("inject " + Q(img) + " " + Q(dir / "second.bin") + " " + c.flags);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto size = fs::file_size(img);
    if (c.cutAfter) {
      EXPECT_LT(size, k144Bytes);
      EXPECT_EQ(size % k144Cylinder, 0u);
      EXPECT_GT(size, fs::file_size(cut)) << "the new file's cylinders are kept";
    } else {
      EXPECT_EQ(size, k144Bytes);
    }
    EXPECT_TRUE(Clean(img));
    const auto first = Mcopy(img, "/FIRST.BIN"), second = Mcopy(img, "/SECOND.BIN");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->bytes, Content(5000, 1));
    EXPECT_EQ(second->bytes, Content(60000, 2));
  }
}

TEST(EditWriteBack, TruncateAndFullTogetherAreAUsageError) {
  TempDir dir;
  const std::string img = dir / "a.ima";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  HostFile(dir / "f.txt", Content(10, 1));
  const auto before = ReadFileBytes(img);
  const std::string commands[] = {
      "inject " + Q(img) + " " + Q(dir / "f.txt"), "rm " + Q(img) + " '\\F.TXT'",
      "mkdir " + Q(img) + " '\\D'",                "label " + Q(img) + " NAME",
      "defrag " + Q(img),                          "convert " + Q(img) + " --format 720K",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const CommandResult r = Cli(command + " --truncate --full");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(ReadFileBytes(img), before);
  }
}

}  // namespace
}  // namespace kvx::test
