#include "image/ImageStore.h"
#include "image/Inject.h"
#include "image/NewImage.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

namespace kvx {
namespace {

std::string Content(FatVolume& image, const ListEntry& item) {
  std::uint32_t length = item.size;
  std::vector<std::uint8_t> bytes;
  if (length == 0) return "";
  image.ReadChain((*image.currentNodes)[item.nodeIndex].cluster, length, bytes);
  return std::string(bytes.begin(), bytes.end());
}

class Injection : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(CreateEmptyImage(image, 6));
    ASSERT_TRUE(image.ParseBootSector());
  }
  std::string Host(const std::string& name, const std::string& content) {
    const std::string path = dir / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteFileBytes(path, std::vector<std::uint8_t>(content.begin(), content.end()));
    return path;
  }
  test::TempDir dir;
  test::ScriptedUserInterface ui;
  ImageStore image{&ui};
  test::ImageBuilder build{image};
  TransferRun run{ui};
  bool ask = true;
};

TEST_F(Injection, NewEntryTakesTheHostNameAndTime) {
  const std::string path = Host("letter.txt", "Dear Sir");
  // 2001-03-04 05:06:08 local time
  std::tm t{};
  t.tm_year = 101, t.tm_mon = 2, t.tm_mday = 4, t.tm_hour = 5, t.tm_min = 6, t.tm_sec = 8, t.tm_isdst = -1;
  const struct timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&t), 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
  std::uint32_t size = 0;
  ASSERT_TRUE(InjectFile(image, path, size));
  EXPECT_EQ(size, 8u);
  std::vector<std::uint8_t> e(32);
  image.ReadBytes(image.rootStart, 32, e.data());
  EXPECT_EQ(std::string(e.begin(), e.begin() + 11), "LETTER  TXT");
  EXPECT_EQ(e[11], 0);
  EXPECT_EQ(boot::Get16(e.data(), 0x18), (21 << 9) | (3 << 5) | 4);
  EXPECT_EQ(boot::Get16(e.data(), 0x16), (5 << 11) | (6 << 5) | 4);
  EXPECT_EQ(Content(image, test::ListInDiskOrder(image)[0]), "Dear Sir");
}

TEST_F(Injection, EmptyFilesTakeNoCluster) {
  std::uint32_t size = 1;
  ASSERT_TRUE(InjectFile(image, Host("empty", ""), size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(image.FreeClusterCount(), 2847u);
  EXPECT_EQ((*image.currentNodes)[0].cluster, 0);
}

TEST_F(Injection, FilesFillTheLowestFreeClusters) {
  build.AllocateChain(4);  // 2..5
  image.SetFatEntry(2, 0);
  image.SetFatEntry(5, 0);
  std::uint32_t size = 0;
  ASSERT_TRUE(InjectFile(image, Host("k.bin", std::string(1000, 'k')), size));
  EXPECT_EQ((*image.currentNodes)[0].cluster, 2);
  EXPECT_EQ(image.GetFatEntry(2), 5);
  EXPECT_EQ(image.GetFatEntry(5), kFatEndMark);
  EXPECT_EQ(Content(image, test::ListInDiskOrder(image)[0]), std::string(1000, 'k'));
}

TEST_F(Injection, ReplaceQuestionAnswers) {
  const std::string path = Host("same.txt", "new content");
  build.AddFile(0, "SAME.TXT", "old");
  ui.answers = {Answer::No};
  EXPECT_TRUE(InjectHostFile(run, image, path, ask));
  EXPECT_EQ(Content(image, test::ListInDiskOrder(image)[0]), "old");
  EXPECT_EQ(run.running, 3u) << "the old size counts as done";
  EXPECT_EQ(ui.messages.back().text, "Do you want replace file same.txt");
  EXPECT_EQ(ui.messages.back().kind, test::Asked::ReplaceInImage);
  EXPECT_EQ(ui.messages.back().caption, "Inject");

  ui.answers = {Answer::Cancel};
  EXPECT_FALSE(InjectHostFile(run, image, path, ask));

  ui.answers = {Answer::All};
  EXPECT_TRUE(InjectHostFile(run, image, path, ask));
  EXPECT_FALSE(ask);
  ASSERT_EQ(test::ListInDiskOrder(image).size(), 1u);
  EXPECT_EQ(Content(image, test::ListInDiskOrder(image)[0]), "new content");
  const std::size_t asked = ui.messages.size();
  EXPECT_TRUE(InjectHostFile(run, image, Host("same.txt", "third"), ask));
  EXPECT_EQ(ui.messages.size(), asked) << "All asks no more";
  EXPECT_EQ(Content(image, test::ListInDiskOrder(image)[0]), "third");
  EXPECT_EQ(image.FreeClusterCount(), 2846u);
}

TEST_F(Injection, AFullRootDirectorySaysSo) {
  for (int i = 0; i < 224; ++i) build.AddFile(0, "F" + std::to_string(i), "");
  ui.answers = {Answer::Ok};
  EXPECT_TRUE(InjectHostFile(run, image, Host("one.txt", "1"), ask));
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text,
            "The file " + (dir / "one.txt") + " cannot be injected: The root directory is full");
  ui.answers = {Answer::Cancel};
  EXPECT_FALSE(InjectHostFile(run, image, Host("two.txt", "2"), ask));
  EXPECT_EQ(image.FreeClusterCount(), 2847u) << "nothing of a refused file is stored";
}

TEST_F(Injection, TreesMergeIntoExistingDirectoriesAndSkipHiddenFiles) {
  Host("tree/a.txt", "a");
  Host("tree/.hidden", "h");
  Host("tree/sub/b.txt", "bb");
  std::filesystem::create_directory_symlink(dir / "tree", dir / "tree/sub/loop");
  build.AddDirectory(0, "TREE");
  ASSERT_TRUE(InjectHostTree(run, image, dir / "tree/", ask));
  ASSERT_EQ(test::ListInDiskOrder(image).size(), 1u) << "the existing directory is reused";
  ASSERT_TRUE(image.ChangeDirectoryByName("tree"));
  std::vector<std::string> names;
  for (const ListEntry& e : test::ListInDiskOrder(image)) names.push_back(e.displayName);
  EXPECT_EQ(names, (std::vector<std::string>{"..", "a.txt", "sub"}));
  ASSERT_TRUE(image.ChangeDirectoryByName("sub"));
  names.clear();
  for (const ListEntry& e : test::ListInDiskOrder(image)) names.push_back(e.displayName);
  EXPECT_EQ(names, (std::vector<std::string>{"..", "b.txt"})) << "a link back up is not walked";
  std::string path;
  image.ChangeDirectory(DirectoryMove::Root);
  EXPECT_EQ(run.done, 2u);
}

TEST_F(Injection, WholeRunsAskFirstAndShowProgress) {
  const std::vector<std::string> paths = {Host("x/one.txt", "11"), Host("x/two.txt", "222")};
  ui.answers = {Answer::No};
  TransferOutcome r = InjectHostPaths(ui, image, paths, true, true);
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(ui.messages.back().text, "Do you want to inject 2 files occuping 5 bytes?");
  ui.answers = {Answer::Yes};
  r = InjectHostPaths(ui, image, {dir / "x"}, true, true);
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.done, 2u);
  ASSERT_FALSE(ui.progress.empty());
  EXPECT_EQ(ui.progress.back().request.caption, "Injecting file");
  EXPECT_FALSE(ui.progress.back().open);
  EXPECT_EQ(ui.busyDepth, 0);
}

// The names a host file gets: an 8.3 name alone (with case flags for a part
// in lower case), or a long name with a short one of its valid characters.
TEST_F(Injection, HostNamesGetLongAndShortNames) {
  struct Case {
    const char* host;
    const char* raw;  // the 11 name bytes
    std::uint8_t flags;
    const char* longName;
  } cases[] = {
      {"README.TXT", "README  TXT", 0x00, ""},
      {"notes.txt", "NOTES   TXT", 0x18, ""},
      {"MAKE.bat", "MAKE    BAT", 0x10, ""},
      {"résumé.doc", "R\x90SUM\x90  DOC", 0x18, ""},
      {"ünï.txt", "\x9AN\x8B     TXT", 0x18, ""},
      {"Mixed.TXT", "MIXED   TXT", 0x00, "Mixed.TXT"},
      {"a long name.text", "ALONGN~1TEX", 0x00, "a long name.text"},
      {".profile", "PROFIL~1   ", 0x00, ".profile"},
      {"x+y=z.c", "X_Y_Z~1 C  ", 0x00, "x+y=z.c"},
      {"tar.gz.bak", "TARGZ~1 BAK", 0x00, "tar.gz.bak"},
      {"what?.txt", "WHAT_~1 TXT", 0x00, "what_.txt"},
  };
  for (const Case& c : cases) {
    std::uint32_t size = 0;
    ASSERT_TRUE(InjectFile(image, Host(c.host, "z"), size)) << c.host;
    const DirNode& node = image.currentNodes->nodes.back();
    EXPECT_EQ(std::string(node.name.begin(), node.name.end()) + std::string(node.ext.begin(), node.ext.end()), c.raw)
        << c.host;
    EXPECT_EQ(node.caseFlags, c.flags) << c.host;
    EXPECT_EQ(node.longName, c.longName) << c.host;
  }
  // Read back from the disk, every name shows as it was given.
  build.Refresh();
  std::set<std::string> shown;
  for (const ListEntry& e : test::ListInDiskOrder(image)) shown.insert(e.displayName);
  // An 8.3 name without case flags shows in lower case.
  EXPECT_EQ(shown, (std::set<std::string>{"readme.txt", "notes.txt", "MAKE.bat", "résumé.doc", "ünï.txt", "Mixed.TXT",
                                          "a long name.text", ".profile", "x+y=z.c", "tar.gz.bak", "what_.txt"}));
}

}  // namespace
}  // namespace kvx
