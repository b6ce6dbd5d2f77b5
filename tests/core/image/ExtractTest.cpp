#include "image/Extract.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "shell/PathUtils.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::ImageBuilder;
using test::RawEntry;

std::string ReadText(const std::string& path) {
  const auto bytes = test::ReadFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& path, const std::string& text) {
  test::WriteFileBytes(path, {text.begin(), text.end()});
}

// Every file and directory below root, as relative paths ("games/", "games/g.txt").
std::set<std::string> HostTree(const fs::path& root) {
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    if (e.is_directory()) rel += '/';
    found.insert(rel);
  }
  return found;
}

// Lowers the file size limit so that host writes fail part-way.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }

private:
  struct rlimit old_{};
  void (*previous_)(int) = nullptr;
};

class Extraction : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(CreateEmptyImage(image, 6));
    ASSERT_TRUE(image.ParseBootSector()) << "the builder sizes chains by the cluster size";
  }

  std::vector<ListEntry> List() {
    std::vector<ListEntry> items;
    EXPECT_TRUE(image.FillListEntries(kSortDiskOrder, items));
    return items;
  }
  ListEntry Item(const std::string& displayName) {
    for (const ListEntry& e : List())
      if (e.displayName == displayName) return e;
    ADD_FAILURE() << displayName << " is not listed";
    return {};
  }
  bool Extract(const std::string& name, const std::string& target, ExtractMethod method, bool& ask) {
    return ExtractItem(run, image, Item(name), target, method, ask, true);
  }
  std::string out() const { return dir / "out"; }

  ImageStore image;
  ImageBuilder build{image};
  test::TempDir dir;
  test::ScriptedUserInterface ui;
  TransferRun run{ui};
};

TEST_F(Extraction, TargetWithOrWithoutTrailingSlash) {
  build.AddFile(0, "README.TXT", "read me");
  for (const std::string& target : {out(), out() + "/"}) {
    SCOPED_TRACE(target);
    fs::remove_all(out());
    bool ask = true;
    EXPECT_TRUE(Extract("readme.txt", target, ExtractMethod::Create, ask)) << "the target level is created";
    EXPECT_EQ(ReadText(out() + "/README.TXT"), "read me");
    std::string reported;
    EXPECT_TRUE(ExtractNode(image, Item("readme.txt").nodeIndex, target, &reported));
    EXPECT_EQ(reported, out() + "/README.TXT");
  }
}

TEST_F(Extraction, ExtractNodeReportsThePathOnceCreationIsTried) {
  build.AddFile(0, "A.TXT", "a");
  std::string reported = "stale";
  EXPECT_FALSE(ExtractNode(image, 7, out(), &reported));
  EXPECT_EQ(reported, "") << "index outside the directory";
  EXPECT_FALSE(ExtractNode(image, 0, out() + "/missing", &reported));
  EXPECT_EQ(reported, out() + "/missing/A.TXT");
}

TEST_F(Extraction, DirectoryMethods) {
  const std::uint16_t games = build.AddDirectory(0, "GAMES");
  const std::uint16_t chess = build.AddDirectory(games, "CHESS");
  build.AddFile(chess, "BOARD.DAT", "rnbqkbnr....");
  struct Case {
    ExtractMethod method;
    bool walked;
    std::set<std::string> tree;
  };
  const Case cases[] = {
      {ExtractMethod::Create, true, {"GAMES/", "GAMES/CHESS/", "GAMES/CHESS/BOARD.DAT"}},
      {ExtractMethod::Flat, true, {"BOARD.DAT"}},
      {ExtractMethod::None, false, {}},
  };
  ASSERT_TRUE(image.EnsureTree());
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.method));
    fs::remove_all(out());
    fs::create_directory(out());
    run.running = 0;
    const NodeArray* before = image.currentNodes;
    bool ask = true;
    EXPECT_EQ(Extract("games", out(), c.method, ask), c.walked);
    EXPECT_EQ(HostTree(out()), c.tree);
    EXPECT_EQ(run.running, c.walked ? 12u : 0u);
    EXPECT_EQ(image.currentNodes, before);
    EXPECT_EQ(image.currentPath, "\\");
  }
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Extraction, AllSilencesOnlyItsOwnDirectoryLevel) {
  build.AddFile(0, "A.TXT", "new a");
  build.AddFile(0, "B.TXT", "new b");
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  build.AddFile(sub, "C.TXT", "new c");
  build.AddFile(sub, "D.TXT", "new d");
  fs::create_directories(out() + "/SUB");
  for (const char* name : {"A.TXT", "B.TXT", "SUB/C.TXT", "SUB/D.TXT"}) WriteText(out() + "/" + name, "old");

  ui.answers = {Answer::All, Answer::No, Answer::Yes};
  bool ask = true;
  for (const ListEntry& item : List()) ExtractItem(run, image, item, out(), ExtractMethod::Create, ask, true);

  EXPECT_FALSE(ask) << "All clears the caller's flag";
  ASSERT_EQ(ui.messages.size(), 3u) << "b.txt is not asked, the subdirectory asks again";
  EXPECT_EQ(ui.messages[0].text, out() + "/A.TXT already exist\nReplace existing file");
  EXPECT_EQ(ui.messages[0].caption, "Confirm operation");
  EXPECT_TRUE(ui.messages[0].fourButtons);
  EXPECT_EQ(ui.messages[0].kind, test::Asked::ReplaceHostFile);
  EXPECT_EQ(ui.messages[1].text, out() + "/SUB/C.TXT already exist\nReplace existing file");
  EXPECT_EQ(ui.messages[2].text, out() + "/SUB/D.TXT already exist\nReplace existing file");
  EXPECT_EQ(ReadText(out() + "/A.TXT"), "new a");
  EXPECT_EQ(ReadText(out() + "/B.TXT"), "new b");
  EXPECT_EQ(ReadText(out() + "/SUB/C.TXT"), "old") << "No skips the file";
  EXPECT_EQ(ReadText(out() + "/SUB/D.TXT"), "new d");
  EXPECT_FALSE(run.Stopped());
}

TEST_F(Extraction, CancelStopsTheWholeRunAtOnce) {
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  build.AddFile(sub, "C.TXT", "c");
  build.AddFile(sub, "D.TXT", "d");
  build.AddFile(0, "E.TXT", "e");
  fs::create_directories(out() + "/SUB");
  WriteText(out() + "/SUB/C.TXT", "old");
  ui.answers = {Answer::Cancel};
  auto items = List();
  EXPECT_TRUE(ExtractEntries(ui, image, items, out(), ExtractMethod::Create, ExtractMethod::Create, true).ran);
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(HostTree(out()), (std::set<std::string>{"SUB/", "SUB/C.TXT"}));
  EXPECT_EQ(ReadText(out() + "/SUB/C.TXT"), "old");
}

TEST_F(Extraction, EmptyFileKeepsItsDateAndTime) {
  const std::uint16_t date = (21 << 9) | (2 << 5) | 3;   // 2001-02-03
  const std::uint16_t time = (4 << 11) | (5 << 5) | 3;   // 04:05:06
  build.AddFile(0, "ZERO.DAT", "", 0x20, date, time);
  bool ask = true;
  ASSERT_TRUE(Extract("zero.dat", out(), ExtractMethod::Create, ask));
  struct stat st{};
  ASSERT_EQ(stat((out() + "/ZERO.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  std::tm local{};
  localtime_r(&st.st_mtime, &local);
  EXPECT_EQ(local.tm_year, 101);
  EXPECT_EQ(local.tm_mon, 1);
  EXPECT_EQ(local.tm_mday, 3);
  EXPECT_EQ(local.tm_hour, 4);
  EXPECT_EQ(local.tm_min, 5);
  EXPECT_EQ(local.tm_sec, 6);
}

TEST_F(Extraction, LargeFileArrivesByteForByte) {
  ASSERT_EQ(image.clusterBytes, 512u);
  std::string content(200000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7 + i / 511) & 0xFF);
  build.AddFile(0, "BIG.BIN", content);
  bool ask = true;
  ASSERT_TRUE(Extract("big.bin", out(), ExtractMethod::Create, ask));
  EXPECT_EQ(ReadText(out() + "/BIG.BIN"), content);
  EXPECT_EQ(run.running, 200000u);
}

TEST_F(Extraction, ParentItemIsNeitherExtractedNorCounted) {
  build.AddFile(0, "ROOT.TXT", std::string(300, 'r'));
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  build.AddFile(sub, "F.TXT", std::string(100, 'f'));
  ASSERT_TRUE(image.ChangeDirectory(DirectoryMove::Enter, Item("sub").nodeIndex));
  const NodeArray* inside = image.currentNodes;

  const ListEntry parent = Item("..");
  for (ExtractMethod method : {ExtractMethod::Create, ExtractMethod::Flat}) {
    bool ask = true;
    EXPECT_FALSE(ExtractItem(run, image, parent, out(), method, ask, true));
  }
  EXPECT_EQ(DirectoryBytes(image, parent), 0u);

  auto items = List();
  ASSERT_TRUE(ExtractEntries(ui, image, items, out(), ExtractMethod::Create, ExtractMethod::Create, true).ran);
  EXPECT_EQ(HostTree(out()), (std::set<std::string>{"F.TXT"}));
  ASSERT_EQ(ui.progress.size(), 1u);
  ASSERT_FALSE(ui.progress[0].values.empty());
  EXPECT_EQ(ui.progress[0].values.front(), 100u) << "the total is f.txt alone";
  EXPECT_EQ(image.currentNodes, inside);
  EXPECT_EQ(image.currentPath, "\\sub");
}

TEST_F(Extraction, DirectoryBytesSumsTheTreeBelow) {
  const std::uint16_t games = build.AddDirectory(0, "GAMES");
  build.AddFile(games, "A.BIN", std::string(1000, 'a'));
  const std::uint16_t chess = build.AddDirectory(games, "CHESS");
  build.AddFile(chess, "B.BIN", std::string(234, 'b'));
  build.AddDirectory(chess, "EMPTY");
  EXPECT_EQ(DirectoryBytes(image, Item("games")), 1234u);
  EXPECT_EQ(image.currentPath, "\\");
}

TEST_F(Extraction, DamagedNamesStayInsideTheTarget) {
  build.AddFile(0, "A/B     TXT", "slash");
  const std::uint16_t data = build.AllocateChain(1);
  image.WriteChain(data, 4, reinterpret_cast<const std::uint8_t*>("dots"));
  build.AddRaw(0, RawEntry("..", 0x20, data, 4));
  fs::create_directory(out());
  auto items = List();
  ASSERT_EQ(items.size(), 2u);
  ASSERT_TRUE(ExtractEntries(ui, image, items, out(), ExtractMethod::Create, ExtractMethod::Create, false).ran);
  EXPECT_EQ(HostTree(out()), (std::set<std::string>{"A_B.TXT", "___"}));
  EXPECT_EQ(ReadText(out() + "/___"), "dots");
  EXPECT_EQ(HostTree(dir.path()).size(), 3u) << "nothing beside the target";
}

TEST_F(Extraction, SymbolicLinkAtTheNameIsReplacedNotFollowed) {
  build.AddFile(0, "A.TXT", "from image");
  struct Case {
    bool dangling;
    bool ask;
    std::size_t questions;
  };
  for (const Case& c : {Case{false, false, 0}, Case{false, true, 1}, Case{true, true, 1}}) {
    SCOPED_TRACE(testing::Message() << "dangling " << c.dangling << " ask " << c.ask);
    fs::remove_all(out());
    fs::create_directory(out());
    const std::string victim = dir / "victim.txt";
    fs::remove(victim);
    if (!c.dangling) WriteText(victim, "precious");
    fs::create_symlink(victim, out() + "/A.TXT");
    ui.messages.clear();
    ui.answers = {Answer::Yes};
    bool ask = c.ask;
    EXPECT_TRUE(Extract("a.txt", out(), ExtractMethod::Create, ask));
    EXPECT_EQ(ui.messages.size(), c.questions);
    EXPECT_FALSE(fs::is_symlink(out() + "/A.TXT"));
    EXPECT_EQ(ReadText(out() + "/A.TXT"), "from image");
    EXPECT_EQ(fs::exists(victim), !c.dangling);
    if (!c.dangling) {
      EXPECT_EQ(ReadText(victim), "precious");
    }
    EXPECT_EQ(HostTree(out()).size(), 1u) << "no temporary file left";
  }
}

TEST_F(Extraction, FailedWriteKeepsTheOldFileAndLeavesNoNewOne) {
  build.AddFile(0, "A.TXT", std::string(5000, 'n'));
  struct Case {
    bool oldFile;
    Answer answer;
  };
  for (const Case& c : {Case{true, Answer::Ok}, Case{false, Answer::Cancel}}) {
    SCOPED_TRACE(testing::Message() << "old file " << c.oldFile);
    fs::remove_all(out());
    fs::create_directory(out());
    if (c.oldFile) WriteText(out() + "/A.TXT", "old content");
    ui.messages.clear();
    ui.answers = {c.answer};
    TransferRun caseRun{ui};
    bool ask = false;
    {
      FileSizeLimit limit(1024);
      EXPECT_FALSE(ExtractItem(caseRun, image, Item("a.txt"), out(), ExtractMethod::Create, ask, true));
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error writing file " + out() + "/A.TXT: File too large");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_EQ(caseRun.Stopped(), c.answer == Answer::Cancel);
    if (c.oldFile) {
      EXPECT_EQ(ReadText(out() + "/A.TXT"), "old content");
      EXPECT_EQ(HostTree(out()), (std::set<std::string>{"A.TXT"}));
    } else {
      EXPECT_TRUE(HostTree(out()).empty());
    }
  }
}

TEST_F(Extraction, BrokenChainsFailTheFile) {
  struct Case {
    const char* name;
    std::uint16_t (*make)(FatVolume&, ImageBuilder&);  // returns the first cluster
    std::uint32_t size;
    const char* why;
  };
  const Case cases[] = {
      {"loop.bin",
       [](FatVolume& v, ImageBuilder& b) {
         const std::uint16_t first = b.AllocateChain(2);
         v.SetFatEntry(v.GetFatEntry(first), first);
         v.WriteFat();
         return first;
       },
       3 * 512, "the clusters of \\loop.bin do not form a sound chain"},
      {"short.bin", [](FatVolume&, ImageBuilder& b) { return b.AllocateChain(1); }, 3 * 512,
       "\\short.bin is longer than its chain of clusters"},
      {"zero.bin", [](FatVolume&, ImageBuilder&) { return std::uint16_t{0}; }, 10,
       "the clusters of \\zero.bin do not form a sound chain"},
      {"beyond.bin", [](FatVolume& v, ImageBuilder&) { return static_cast<std::uint16_t>(v.dataClusters + 2); }, 10,
       "the clusters of \\beyond.bin do not form a sound chain"},
  };
  fs::create_directory(out());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint16_t first = c.make(image, build);
    build.AddRaw(0, RawEntry(ToUpperAscii(c.name), 0x20, first, c.size));
    ui.messages.clear();
    ui.answers = {Answer::Ok};
    bool ask = true;
    EXPECT_FALSE(Extract(c.name, out(), ExtractMethod::Create, ask));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, std::string("The image is damaged: ") + c.why) << "the image is to blame";
    EXPECT_FALSE(fs::exists(out() + "/" + c.name));
  }
  EXPECT_EQ(run.running, 0u);
}

TEST_F(Extraction, WholeImageRecreatesTheTree) {
  build.AddFile(0, "R.TXT", "r");
  const std::uint16_t games = build.AddDirectory(0, "GAMES");
  build.AddFile(games, "G.TXT", "g");
  const std::uint16_t chess = build.AddDirectory(games, "CHESS");
  build.AddFile(chess, "BOARD.DAT", "board");
  build.AddDirectory(0, "DOCS");
  ASSERT_TRUE(image.ChangeDirectory(DirectoryMove::Enter, Item("games").nodeIndex));
  const NodeArray* inside = image.currentNodes;

  bool ask = true;
  TransferOutcome outcome = ExtractWholeImage(ui, image, out(), ask, true);
  ASSERT_TRUE(outcome.ran);
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(HostTree(out()), (std::set<std::string>{"R.TXT", "GAMES/", "GAMES/G.TXT", "GAMES/CHESS/",
                                                    "GAMES/CHESS/BOARD.DAT", "DOCS/"}));
  EXPECT_EQ(ReadText(out() + "/GAMES/CHESS/BOARD.DAT"), "board");
  EXPECT_EQ(image.currentNodes, inside);
  ASSERT_EQ(ui.progress.size(), 1u);
  EXPECT_EQ(ui.progress[0].request.kind, ProgressKind::File);
  EXPECT_EQ(ui.progress[0].request.caption, "Extracting file");
  EXPECT_EQ(ui.progress[0].request.colour.red, 128);
  EXPECT_EQ(ui.progress[0].request.colour.green, 0);
  EXPECT_EQ(ui.progress[0].request.colour.blue, 0);
  EXPECT_FALSE(ui.progress[0].open);
  EXPECT_EQ(ui.busyEntries, 1);
  EXPECT_EQ(ui.busyDepth, 0);

  // Again over the same files: All at the root carries over to the caller,
  // the subdirectory asks again and Cancel there stops.
  ui.answers = {Answer::All, Answer::Cancel};
  outcome = ExtractWholeImage(ui, image, out(), ask, true);
  ASSERT_TRUE(outcome.ran);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_FALSE(ask);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, out() + "/GAMES/G.TXT already exist\nReplace existing file");
}

TEST_F(Extraction, EntriesSelectedOrAll) {
  build.AddFile(0, "A.TXT", std::string(100, 'a'));
  build.AddFile(0, "B.TXT", std::string(300, 'b'));
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  build.AddFile(sub, "C.TXT", std::string(600, 'c'));
  struct Case {
    const char* selected;  // display name, or "" for none
    ExtractMethod method;
    ExtractMethod setting;
    std::set<std::string> tree;
    std::uint32_t firstPercent;  // first file's share of the run's total
  };
  const Case cases[] = {
      {"", ExtractMethod::Create, ExtractMethod::Create, {"A.TXT", "B.TXT", "SUB/", "SUB/C.TXT"}, 10},
      {"b.txt", ExtractMethod::Create, ExtractMethod::Create, {"B.TXT"}, 100},
      {"sub", ExtractMethod::Flat, ExtractMethod::Flat, {"C.TXT"}, 100},
      {"", ExtractMethod::None, ExtractMethod::Create, {"A.TXT", "B.TXT"}, 10},  // dragging out
      {"", ExtractMethod::None, ExtractMethod::None, {"A.TXT", "B.TXT"}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selected '" << c.selected << "' method " << static_cast<char>(c.method));
    fs::remove_all(out());
    ui.progress.clear();
    auto items = List();
    for (ListEntry& item : items) item.selected = item.displayName == c.selected;
    ASSERT_TRUE(ExtractEntries(ui, image, items, out(), c.method, c.setting, true).ran);
    EXPECT_EQ(HostTree(out()), c.tree);
    ASSERT_EQ(ui.progress.size(), 1u);
    ASSERT_FALSE(ui.progress[0].values.empty());
    EXPECT_EQ(ui.progress[0].values.front(), c.firstPercent);
    EXPECT_EQ(image.currentPath, "\\");
  }
  EXPECT_EQ(ui.busyDepth, 0);
  EXPECT_TRUE(ui.messages.empty());

  std::vector<ListEntry> none;
  EXPECT_FALSE(ExtractEntries(ui, image, none, out(), ExtractMethod::Create, ExtractMethod::Create, true).ran);
}

}  // namespace
}  // namespace kvx
