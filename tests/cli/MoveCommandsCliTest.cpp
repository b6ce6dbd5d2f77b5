// ren, mv, rm -r and ls of a name or pattern, checked against mtools and
// fsck.fat: after each command the volume is sound and mdir and mtype see
// the names and bytes expected.

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

class MoveCommands : public testing::Test, protected CliSandbox {
protected:
  using CliSandbox::Run;  // not testing::Test's
  void SetUp() override {
    REQUIRE_PROGRAMS("mdir", "mtype", "fsck.fat");
    for (int i = 0; i < 400; ++i) notes += "line " + std::to_string(i) + "\r\n";
    Put("in/Notes Long.txt", notes);
    Put("in/A.TXT", "a");
    Put("in/GAMES/TOP.TXT", "top");
    Put("in/GAMES/SUB/DEEP.DAT", std::string(3000, 'd'));
    Put("in/GAMES/SUB/RO.TXT", "read-only");
    fs::create_directories(dir / "in/OTHER");
    ASSERT_EQ(Run("new " + Q("d.ima") + " --format 720K").exitCode, 0);
    ASSERT_EQ(Run("inject " + Q("d.ima") + " " + Q("in/Notes Long.txt") + " " + Q("in/A.TXT") + " " + Q("in/OTHER"))
                  .exitCode,
              0);
    freeWithoutGames = FreeBytes();
    ASSERT_EQ(Run("inject " + Q("d.ima") + " " + Q("in/GAMES")).exitCode, 0);
    ASSERT_EQ(Run("attrib " + Q("d.ima") + " '\\GAMES\\SUB\\RO.TXT' --on R").exitCode, 0);
  }
  // Every path mdir shows, long names where there are, directories ending in '/'.
  std::set<std::string> Mdir(const std::string& what = "::/", const std::string& options = "-/ -a") {
    const CommandResult r = RunCommand("MTOOLS_SKIP_CHECK=1 mdir -b " + options + " -i " + Q("d.ima") + " " +
                                       ShellQuote(what));
    std::set<std::string> paths;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("::/", 0) == 0) paths.insert(line.substr(2));
    return paths;
  }
  std::string Mtype(const std::string& path) {
    return RunCommand("MTOOLS_SKIP_CHECK=1 mtype -i " + Q("d.ima") + " " + ShellQuote("::" + path)).out;
  }
  void ExpectClean() {
    const CommandResult fsck = RunCommand("fsck.fat -n " + Q("d.ima"));
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
  }
  std::uint64_t FreeBytes() {
    const CommandResult r = Run("ls " + Q("d.ima") + " --json");
    std::smatch m;
    static const std::regex kFree("\"free_bytes\": (\\d+)");
    return std::regex_search(r.out, m, kFree) ? std::stoull(m[1]) : 0;
  }

  std::string notes;
  std::uint64_t freeWithoutGames = 0;
};

TEST_F(MoveCommands, EachCommandLeavesASoundVolumeWithTheNamesAndBytesExpected) {
  const std::set<std::string> start = {"/Notes Long.txt", "/A.TXT",           "/OTHER/",         "/GAMES/",
                                       "/GAMES/TOP.TXT",  "/GAMES/SUB/",      "/GAMES/SUB/DEEP.DAT",
                                       "/GAMES/SUB/RO.TXT"};
  ASSERT_EQ(Mdir(), start);
  struct Case {
    const char* args;  // after the command's name and the image
    std::set<std::string> gone, added;
    std::pair<const char*, std::string> bytes;  // a file and what it holds afterwards
  };
  const std::string deep(3000, 'd');
  // Commands joined by " && " run one after the other.
  const Case cases[] = {
      // A long name, found by its long name in another case.
      {"ren 'notes long.txt' 'Annual report.txt'", {"/Notes Long.txt"}, {"/Annual report.txt"},
       {"/Annual report.txt", notes}},
      // Only the case changes: the flags say it, then no flags again.
      {"ren a.txt lower.txt", {"/A.TXT"}, {"/lower.txt"}, {"/lower.txt", "a"}},
      {"ren a.txt lower.txt && ren LOWER.TXT A.TXT", {}, {}, {"/A.TXT", "a"}},
      // Without long names, as a DOS machine needs them: as a copied file is named.
      {"ren --short-names a.txt 'Long name.txt'", {"/A.TXT"}, {"/LONG_NAM.TXT"}, {"/LONG_NAM.TXT", "a"}},
      // A directory keeps its tree.
      {"ren '/games/sub' 'Saved games'", {"/GAMES/SUB/", "/GAMES/SUB/DEEP.DAT", "/GAMES/SUB/RO.TXT"},
       {"/GAMES/Saved games/", "/GAMES/Saved games/DEEP.DAT", "/GAMES/Saved games/RO.TXT"},
       {"/GAMES/Saved games/DEEP.DAT", deep}},
      // A directory moves with its tree; its ".." is checked by fsck.fat.
      {"mv '\\GAMES\\SUB' '\\OTHER'", {"/GAMES/SUB/", "/GAMES/SUB/DEEP.DAT", "/GAMES/SUB/RO.TXT"},
       {"/OTHER/SUB/", "/OTHER/SUB/DEEP.DAT", "/OTHER/SUB/RO.TXT"}, {"/OTHER/SUB/DEEP.DAT", deep}},
      {"mv '\\GAMES\\SUB' /", {"/GAMES/SUB/", "/GAMES/SUB/DEEP.DAT", "/GAMES/SUB/RO.TXT"},
       {"/SUB/", "/SUB/DEEP.DAT", "/SUB/RO.TXT"}, {"/SUB/RO.TXT", "read-only"}},
      // Several entries, by a pattern and by name, into one directory.
      {"mv '*.txt' '\\GAMES\\TOP.TXT' OTHER", {"/Notes Long.txt", "/A.TXT", "/GAMES/TOP.TXT"},
       {"/OTHER/Notes Long.txt", "/OTHER/A.TXT", "/OTHER/TOP.TXT"}, {"/OTHER/Notes Long.txt", notes}},
      // One entry to a new path: moved and renamed.
      {"mv A.TXT '/games/Moved file.txt'", {"/A.TXT"}, {"/GAMES/Moved file.txt"}, {"/GAMES/Moved file.txt", "a"}},
      // A tree, read-only file and all.
      {"rm -r '\\GAMES'", {"/GAMES/", "/GAMES/TOP.TXT", "/GAMES/SUB/", "/GAMES/SUB/DEEP.DAT", "/GAMES/SUB/RO.TXT"},
       {}, {"/A.TXT", "a"}},
      {"rm -yR '\\GAMES\\S*' OTHER", {"/GAMES/SUB/", "/GAMES/SUB/DEEP.DAT", "/GAMES/SUB/RO.TXT", "/OTHER/"}, {},
       {"/GAMES/TOP.TXT", "top"}},
  };
  const std::vector<std::uint8_t> original = ReadFileBytes(dir / "d.ima");
  for (const Case& c : cases) {
    WriteFileBytes(dir / "d.ima", original);
    std::string rest(c.args);
    for (std::size_t next = 0; next != std::string::npos;) {
      next = rest.find(" && ");
      const std::string args = rest.substr(0, next);
      rest = next == std::string::npos ? "" : rest.substr(next + 4);
      const std::size_t space = args.find(' ');
      const CommandResult r = Run(args.substr(0, space) + " " + Q("d.ima") + args.substr(space));
      ASSERT_EQ(r.exitCode, 0) << args << "\n" << r.err;
    }
    std::set<std::string> expected = start;
    for (const std::string& g : c.gone) expected.erase(g);
    expected.insert(c.added.begin(), c.added.end());
    EXPECT_EQ(Mdir(), expected) << c.args;
    EXPECT_EQ(Mtype(c.bytes.first), c.bytes.second) << c.args;
    ExpectClean();
  }
  // rm -r freed every cluster of the tree.
  WriteFileBytes(dir / "d.ima", original);
  ASSERT_EQ(Run("rm -r " + Q("d.ima") + " GAMES").exitCode, 0);
  EXPECT_EQ(FreeBytes(), freeWithoutGames);
  // -o leaves the image as it was.
  WriteFileBytes(dir / "d.ima", original);
  ASSERT_EQ(Run("mv " + Q("d.ima") + " A.TXT OTHER -o " + Q("out.ima")).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / "d.ima"), original);
  EXPECT_EQ(Run("ls " + Q("out.ima") + " '\\OTHER\\A.TXT'").exitCode, 0);
}

TEST_F(MoveCommands, RefusalsSayWhyAndChangeNothing) {
  struct Case {
    const char* args;
    int exitCode;
    const char* said;
  };
  const Case cases[] = {
      {"ren A.TXT 'notes LONG.txt'", 1, "already exists"},
      {"ren A.TXT NOTESL~1.TXT", 1, "already exists"},
      {"ren A.TXT 'b*c.txt'", 1, "no name an entry can have (it holds *)"},
      {"ren A.TXT ..", 1, "no name an entry can have"},
      {"ren '*' X", 1, "matches 4 entries"},
      {"ren / X", 1, "root directory"},
      {"ren NONE.TXT X", 1, "no NONE.TXT in the image"},
      {"ren A.TXT 'OTHER\\X'", 2, "not a path"},
      {"ren A.TXT", 2, "ren needs"},
      {"mv GAMES '\\GAMES\\SUB'", 1, "into itself"},
      {"mv '\\GAMES' '\\GAMES'", 1, "into itself"},
      {"mv A.TXT '\\GAMES\\top.txt'", 1, "already exists"},
      {"mv A.TXT '\\NODIR\\X.TXT'", 1, "no directory \\NODIR in"},
      {"mv A.TXT '\\GAMES\\TOP.TXT' '\\NODIR'", 1, "no directory \\NODIR"},
      {"mv '*.TXT' '\\NODIR\\X'", 1, "no directory \\NODIR in"},
      {"mv '*.TXT' '\\OTHER\\X'", 1, "matches 2 entries"},
      {"mv A.TXT", 2, "mv needs"},
      {"rm GAMES", 1, "rm -r deletes a directory"},
      {"rm -r NONE", 1, "no NONE in the image"},
  };
  const std::vector<std::uint8_t> original = ReadFileBytes(dir / "d.ima");
  for (const Case& c : cases) {
    const std::string args(c.args);
    const std::size_t space = args.find(' ');
    const CommandResult r = Run(args.substr(0, space) + " " + Q("d.ima") + args.substr(space));
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(ReadFileBytes(dir / "d.ima"), original) << c.args;
  }
  // A move of several entries goes on after one that is refused.
  const CommandResult r = Run("mv " + Q("d.ima") + " '*' '\\GAMES'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("cannot move \\games"), std::string::npos) << r.err;
  EXPECT_EQ(Mdir("::/GAMES", "-a"), (std::set<std::string>{"/GAMES/TOP.TXT", "/GAMES/SUB/",
                                                           "/GAMES/Notes Long.txt", "/GAMES/A.TXT", "/GAMES/OTHER/"}));
  ExpectClean();
}

TEST_F(MoveCommands, ListingANameOrPatternShowsWhatMdirShows) {
  const std::pair<const char*, const char*> cases[] = {
      {"'\\GAMES\\*.txt'", "::/GAMES/*.txt"},
      {"'/games/sub/[a-e]*'", "::/GAMES/SUB/[a-e]*"},
      {"'notes long.txt'", "::/Notes Long.txt"},
      {"'?.TXT'", "::/?.TXT"},
  };
  for (const auto& [ours, theirs] : cases) {
    const CommandResult r = Run("ls " + Q("d.ima") + " " + ours + " --json");
    ASSERT_EQ(r.exitCode, 0) << ours << r.err;
    std::set<std::string> names;
    static const std::regex kName("\"name\": \"([^\"]*)\"");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), kName), end; it != end; ++it) names.insert((*it)[1]);
    std::set<std::string> expected;
    for (const std::string& path : Mdir(theirs, "")) {
      std::string name = path.substr(path.rfind('/', path.size() - 2) + 1);
      if (name.back() == '/') name.pop_back();
      expected.insert(name);
    }
    // mdir shows 8.3 names in upper case; ours in the case they show in.
    auto upper = [](std::set<std::string> s) {
      std::set<std::string> u;
      for (std::string n : s) {
        std::transform(n.begin(), n.end(), n.begin(), ::toupper);
        u.insert(n);
      }
      return u;
    };
    EXPECT_FALSE(names.empty()) << ours;
    EXPECT_EQ(upper(names), upper(expected)) << ours << "\n" << r.out;
  }
  // A long name holding [ and ] names itself, though it reads as a pattern too.
  Put("in/Plan [v2].txt", "plan");
  Put("in/Plan 2.txt", "other");
  ASSERT_EQ(Run("inject " + Q("d.ima") + " " + Q("in/Plan [v2].txt") + " " + Q("in/Plan 2.txt")).exitCode, 0);
  CommandResult named = Run("ls " + Q("d.ima") + " 'plan [V2].txt' --json");
  EXPECT_NE(named.out.find("\"Plan [v2].txt\""), std::string::npos) << named.out;
  EXPECT_EQ(named.out.find("Plan 2.txt"), std::string::npos) << named.out;
  ASSERT_EQ(Run("ren " + Q("d.ima") + " 'Plan [v2].txt' 'Plan v3.txt'").exitCode, 0);
  EXPECT_EQ(Mtype("/Plan v3.txt"), "plan");

  // A directory still lists its contents; a pattern that matches nothing is an error.
  CommandResult r = Run("ls " + Q("d.ima") + " '\\GAMES'");
  EXPECT_NE(r.out.find("top.txt"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("sub "), std::string::npos) << r.out;
  r = Run("ls " + Q("d.ima") + " 'Z*'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("no Z* in the image"), std::string::npos) << r.err;
  EXPECT_EQ(RunCommand("MTOOLS_SKIP_CHECK=1 mdir -i " + Q("d.ima") + " '::/Z*'").exitCode, 1) << "as mdir has it";
}

}  // namespace
}  // namespace kvx::test
