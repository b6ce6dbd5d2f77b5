// Long names written by the tool against mtools and dosfstools: the short
// names and long names mcopy makes for the same host names, a tree of
// colliding and accented names through inject, extract and the batch
// assistant, and --short-names.

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

// Every entry `mdir -/ -a` shows, as "DIR|SHORT.EXT|LONG", dot entries left out.
std::vector<std::string> MdirNames(const std::string& image) {
  const CommandResult mdir = RunCommand("MTOOLS_SKIP_CHECK=1 mdir -/ -a -i " + ShellQuote(image) + " ::/");
  EXPECT_EQ(mdir.exitCode, 0) << mdir.err;
  std::vector<std::string> names;
  std::istringstream in(mdir.out);
  std::string line, dir;
  // The short name's columns are counted in characters, not bytes: it is
  // split at its blanks instead.
  const std::regex entry(R"(^(.+?)\s+(<DIR>|\d+)\s+\d{4}-\d\d-\d\d\s+\d{1,2}:\d\d\s*(.*)$)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (line.rfind("Directory for ::", 0) == 0) dir = line.substr(16);
    if (!std::regex_search(line, m, entry)) continue;
    std::istringstream parts(m[1].str());
    std::string base, ext;
    parts >> base >> ext;
    if (base == "." || base == "..") continue;
    names.push_back(dir + "|" + base + (ext.empty() ? "" : "." + ext) + "|" + std::string(m[3]));
  }
  return names;
}

std::string NewImage(const TempDir& dir, const std::string& name, const std::string& options = "") {
  const std::string image = dir / name;
  EXPECT_EQ(Cli("new --format 1.44M " + options + ShellQuote(image)).exitCode, 0);
  return image;
}

void ExpectClean(const std::string& image) {
  const CommandResult fsck = RunCommand("fsck.fat -n " + ShellQuote(image));
  EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
}

// Every file under `root` with its bytes, by its path below root.
std::map<std::string, std::vector<std::uint8_t>> Files(const std::string& root) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    files[fs::relative(e.path(), root).string() + (e.is_directory() ? "/" : "")] =
        e.is_regular_file() ? ReadFileBytes(e.path()) : std::vector<std::uint8_t>{};
  return files;
}

// Host names in the order they are copied in; the tails depend on it.
const char* const kNames[] = {
    "Long File Name 1.txt", "Long File Name 2.txt", "Long File Name 3.txt", "Long File Name 4.txt",
    "Long File Name 5.txt", "Long File Name 6.txt", "Long File Name 7.txt", "Long File Name 8.txt",
    "Long File Name 9.txt", "Long File Name 10.txt", "Long File Name 11.txt", "Long File Name 12.txt",
    ".hidden", "..two", "a.b.c.d", "name with spaces", "+,;=[].txt", "UPPER.TXT", "lower.txt", "MiXed.Txt",
    "Ångström.dat", "çà.é", "a  b.c", "verylongextension.html", "x.tar.gz", "ABCDEFGHI", "abc.defg", "naïve.txt",
    "€uro.txt", "日本.txt"};

// Where we knowingly differ from mtools: a name with characters the code
// page lacks gets a numeric tail, as Windows gives one (mtools does not, and
// turns € into e in the short name and then keeps no long name).
const std::map<std::string, std::string> kOurOwn = {
    {"€uro.txt", "_URO~1.TXT"},
    {"日本.txt", "__~1.TXT"},
};

TEST(LongNamesCli, ShortAndLongNamesAreTheOnesMcopyMakes) {
  REQUIRE_PROGRAMS("mformat", "mcopy", "mdir", "fsck.fat");
  TempDir dir;
  const std::string host = dir / "host";
  fs::create_directories(host);
  const std::string ours = NewImage(dir, "ours.ima");
  const std::string theirs = dir / "theirs.ima";
  ASSERT_EQ(RunCommand("mformat -C -f 1440 -i " + ShellQuote(theirs) + " ::").exitCode, 0);
  for (const char* name : kNames) {
    const std::string file = host + "/" + name;
    WriteFileBytes(file, std::vector<std::uint8_t>(name, name + std::strlen(name)));
    ASSERT_EQ(Cli("inject " + ShellQuote(ours) + " " + ShellQuote(file)).exitCode, 0) << name;
    ASSERT_EQ(RunCommand("MTOOLS_SKIP_CHECK=1 mcopy -i " + ShellQuote(theirs) + " " + ShellQuote(file) + " ::/").exitCode, 0)
        << name;
  }
  const std::vector<std::string> got = MdirNames(ours), want = MdirNames(theirs);
  ASSERT_EQ(got.size(), std::size(kNames));
  ASSERT_EQ(want.size(), std::size(kNames));
  for (std::size_t i = 0; i < got.size(); ++i) {
    const std::string name = kNames[i];
    SCOPED_TRACE(name);
    if (const auto own = kOurOwn.find(name); own != kOurOwn.end())
      EXPECT_EQ(got[i], "/|" + own->second + "|" + name);
    else
      EXPECT_EQ(got[i], want[i]);
  }
  ExpectClean(ours);
}

// The tree of the names that collide in 8.3: readme.txt and README.TXT in
// different directories, readme.txt.old beside readme.txt, numbered long
// names, accents, a long directory name.
void MakeCollidingTree(const std::string& root) {
  fs::create_directories(root + "/docs/Old Versions");
  auto put = [&](const std::string& path, const std::string& text) {
    WriteFileBytes(root + "/" + path, std::vector<std::uint8_t>(text.begin(), text.end()));
  };
  put("readme.txt", "lower\n");
  put("readme.txt.old", "older\n");
  put("docs/README.TXT", "upper\n");
  put("Long File Name 1.txt", "first\n");
  put("Long File Name 2.txt", "second\n");
  put("résumé.txt", "accents\n");
  put("docs/Old Versions/LongFileName1.txt", std::string(3000, '1'));
  put("docs/Old Versions/LongFileName2.txt", std::string(3000, '2'));
}

TEST(LongNamesCli, ACollidingTreeComesBackWithEveryNameAndByte) {
  REQUIRE_PROGRAMS("mdir", "fsck.fat");
  TempDir dir;
  const std::string host = dir / "host";
  MakeCollidingTree(host);
  const auto tree = Files(host);

  // inject, then extract
  const std::string image = NewImage(dir, "tree.ima");
  ASSERT_EQ(Cli("inject " + ShellQuote(image) + " " + ShellQuote(host + "/.")).exitCode, 0);
  ExpectClean(image);
  const std::string mdir = RunCommand("MTOOLS_SKIP_CHECK=1 mdir -/ -a -i " + ShellQuote(image) + " ::/").out;
  for (const char* name : {"readme.txt.old", "Long File Name 1.txt", "Long File Name 2.txt", "Old Versions",
                           "LongFileName1.txt", "LongFileName2.txt"})
    EXPECT_NE(mdir.find(name), std::string::npos) << name << "\n" << mdir;
  const std::string back = dir / "back";
  fs::create_directories(back);
  ASSERT_EQ(Cli("extract " + ShellQuote(image) + " -d " + ShellQuote(back)).exitCode, 0);
  EXPECT_EQ(Files(back), tree);

  // the batch assistant: packed into images, then extracted from them
  const std::string set = dir / "set";
  ASSERT_EQ(Cli("batch --from-dir " + ShellQuote(host) + " --to-images " + ShellQuote(set) + " --list " +
                ShellQuote(dir / "set.kvl"))
                .exitCode,
            0);
  ExpectClean(set + ".IMA");
  const std::string unpacked = dir / "unpacked";
  fs::create_directories(unpacked);
  ASSERT_EQ(Cli("batch --from-list " + ShellQuote(dir / "set.kvl") + " --to-dir " + ShellQuote(unpacked)).exitCode,
            0);
  EXPECT_EQ(Files(unpacked), tree);
}

TEST(LongNamesCli, ShortNamesOnlyGiveCollisionsTailsAndWriteNoLongNames) {
  REQUIRE_PROGRAMS("mdir", "fsck.fat");
  TempDir dir;
  const std::string host = dir / "host";
  MakeCollidingTree(host);
  const std::string image = NewImage(dir, "dos.ima");
  ASSERT_EQ(Cli("inject --short-names " + ShellQuote(image) + " " + ShellQuote(host + "/.")).exitCode, 0);
  ExpectClean(image);
  std::vector<std::string> names = MdirNames(image);
  std::sort(names.begin(), names.end());
  // Mapped to 8.3 as without long names, a tail where the name is taken.
  std::vector<std::string> want = {
      "/DOCS/OLD_VERS|LONGFI~1.TXT|", "/DOCS/OLD_VERS|LONGFILE.TXT|", "/DOCS|OLD_VERS|", "/DOCS|README.TXT|",
      "/|DOCS|",       "/|LONG_F~1.TXT|", "/|LONG_FIL.TXT|", "/|README.TXT|", "/|README~1.TXT|", "/|RÉSUMÉ.TXT|"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names, want);
}

}  // namespace
}  // namespace kvx::test
