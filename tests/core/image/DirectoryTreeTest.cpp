#include "image/EntryNames.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "image/TreeWalk.h"
#include "support/ImageBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx {
namespace {

using test::ImageBuilder;
using test::RawEntry;

std::vector<std::string> Names(FatVolume& image, char key) {
  std::vector<ListEntry> items;
  EXPECT_TRUE(image.FillListEntries(key, items));
  EXPECT_EQ(items.size(), image.ListCount());
  std::vector<std::string> names;
  for (const ListEntry& e : items) names.push_back(e.displayName);
  return names;
}

class DirectoryTree : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(CreateEmptyImage(image, 6)); }
  ImageStore image;
  ImageBuilder build{image};
};

TEST_F(DirectoryTree, LabelsAndDeletedEntriesAreNotListed) {
  build.AddRaw(0, RawEntry("MY DISK    ", 0x08));
  build.AddFile(0, "ONE.TXT", "1");
  auto deleted = RawEntry("GONE.TXT", 0x20);
  deleted[0] = 0xE5;
  build.AddRaw(0, deleted);
  build.AddFile(0, "TWO.TXT", "22");
  EXPECT_EQ(Names(image, kSortDiskOrder), (std::vector<std::string>{"one.txt", "two.txt"}));
  std::string label;
  ASSERT_TRUE(image.GetVolumeLabel(label));
  EXPECT_EQ(label, "MY DISK    ");
}

TEST_F(DirectoryTree, LongNameEntriesAreNeitherLabelsNorFiles) {
  std::vector<std::uint8_t> lfn(32, 0);
  lfn[0] = 0x41;
  lfn[1] = 'L';
  lfn[11] = 0x0F;
  build.AddRaw(0, lfn);
  build.AddFile(0, "LONGFI~1.TXT", "abc");
  std::string label;
  EXPECT_FALSE(image.GetVolumeLabel(label));
  EXPECT_EQ(Names(image, kSortDiskOrder), (std::vector<std::string>{"longfi~1.txt"}));
}

TEST_F(DirectoryTree, SubdirectoryListsDotDotButNotDot) {
  build.AddFile(0, "ROOT.TXT", "r");
  build.AddDirectory(0, "GAMES");
  std::vector<ListEntry> items;
  ASSERT_TRUE(image.FillListEntries(kSortDiskOrder, items));
  EXPECT_EQ(items[0].nodeIndex, 0);
  ASSERT_TRUE(image.ChangeDirectory(DirectoryMove::Enter, 1));
  ASSERT_TRUE(image.FillListEntries(kSortDiskOrder, items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].displayName, "..");
  EXPECT_EQ(items[0].nodeIndex, 1);
  EXPECT_EQ(items[0].isDirectory, 1);
}

TEST_F(DirectoryTree, MovingDownAndUpKeepsThePath) {
  const std::uint16_t games = build.AddDirectory(0, "GAMES");
  build.AddDirectory(games, "CHESS");
  std::string path;
  EXPECT_FALSE(image.ChangeDirectory(DirectoryMove::Parent)) << "the root has no parent";
  ASSERT_TRUE(image.ChangeDirectoryByName("GAMES"));
  ASSERT_TRUE(image.ChangeDirectoryByName("CHESS"));
  ASSERT_TRUE(image.GetCurrentPath(path));
  EXPECT_EQ(path, "\\games\\chess");
  EXPECT_FALSE(image.GetCurrentPath(path, 12)) << "12 characters do not fit a maximum of 12";
  ASSERT_TRUE(image.ChangeDirectory(DirectoryMove::Parent));
  ASSERT_TRUE(image.GetCurrentPath(path));
  EXPECT_EQ(path, "\\games");
  // The ".." item leads back up as well.
  std::vector<ListEntry> items;
  image.FillListEntries(kSortDiskOrder, items);
  ASSERT_TRUE(image.ChangeDirectory(DirectoryMove::Enter, items[0].nodeIndex));
  ASSERT_TRUE(image.GetCurrentPath(path));
  EXPECT_EQ(path, "\\");
  EXPECT_TRUE(image.ChangeDirectoryByName("games")) << "host names map to upper case";
  EXPECT_FALSE(image.ChangeDirectoryByName("NOPE"));
}

TEST_F(DirectoryTree, FilesAreNotEntered) {
  build.AddFile(0, "FILE.TXT", "x");
  EXPECT_FALSE(image.ChangeDirectory(DirectoryMove::Enter, 0));
  EXPECT_FALSE(image.ChangeDirectory(DirectoryMove::Enter, 5));
  EXPECT_FALSE(image.ChangeDirectoryByName("FILE.TXT"));
}

TEST_F(DirectoryTree, SortOrdersPutDirectoriesFirst) {
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  build.AddFile(0, "B.TXT", std::string(300, 'b'), 0x20, 0x5A21, 0x6000);
  build.AddFile(0, "A.DOC", std::string(300, 'a'), 0x20, 0x5A22, 0x6000);
  build.AddFile(0, "C.AAA", std::string(10, 'c'), 0x20, 0x5A21, 0x5000);
  build.AddDirectory(0, "ZDIR");
  EXPECT_EQ(Names(image, kSortDiskOrder), (std::vector<std::string>{"sub", "b.txt", "a.doc", "c.aaa", "zdir"}));
  EXPECT_EQ(Names(image, kSortName), (std::vector<std::string>{"sub", "zdir", "a.doc", "b.txt", "c.aaa"}));
  EXPECT_EQ(Names(image, kSortExtension), (std::vector<std::string>{"sub", "zdir", "c.aaa", "a.doc", "b.txt"}));
  EXPECT_EQ(Names(image, kSortSize), (std::vector<std::string>{"sub", "zdir", "c.aaa", "a.doc", "b.txt"}));
  EXPECT_EQ(Names(image, kSortDate), (std::vector<std::string>{"sub", "zdir", "c.aaa", "b.txt", "a.doc"}));

  build.AddFile(sub, "BIG.BIN", std::string(600, 'x'));
  build.AddFile(sub, "SMALL.BIN", "x");
  ASSERT_TRUE(image.ChangeDirectoryByName("SUB"));
  EXPECT_EQ(Names(image, kSortSize), (std::vector<std::string>{"..", "small.bin", "big.bin"}));
}

TEST_F(DirectoryTree, WhileTheImageArrivesOnlyTheRootIsListed) {
  build.AddDirectory(0, "GAMES");
  build.AddFile(0, "A.TXT", "a");
  image.imagePresent = false;
  build.Refresh();
  EXPECT_FALSE(image.EnsureTree());
  EXPECT_EQ(Names(image, kSortName), (std::vector<std::string>{"games", "a.txt"}));
  EXPECT_FALSE(image.ChangeDirectory(DirectoryMove::Enter, 0));
  std::string path;
  ASSERT_TRUE(image.GetCurrentPath(path));
  EXPECT_EQ(path, "\\");
  image.imagePresent = true;
  EXPECT_TRUE(image.EnsureTree());
  EXPECT_TRUE(image.ChangeDirectory(DirectoryMove::Enter, 0));
}

TEST_F(DirectoryTree, DirectoryCyclesAndCrossLinksFailTheTree) {
  const std::uint16_t a = build.AddDirectory(0, "A");
  build.AddRaw(a, RawEntry("LOOP", 0x10, a));  // A contains itself
  EXPECT_FALSE(image.EnsureTree());
  EXPECT_EQ(image.ListCount(), 0u);
  EXPECT_EQ(image.TreeStatus().cause(), Cause::ImageDamaged);

  ImageStore other;
  ASSERT_TRUE(CreateEmptyImage(other, 6));
  ImageBuilder b2(other);
  const std::uint16_t shared = b2.AddDirectory(0, "ONE");
  b2.AddRaw(0, RawEntry("TWO", 0x10, shared));
  EXPECT_FALSE(other.EnsureTree());
}

TEST_F(DirectoryTree, UnreadableSubdirectoryFailsTheTree) {
  build.AddRaw(0, RawEntry("BROKEN", 0x10, 0));
  EXPECT_FALSE(image.EnsureTree());
  build.Refresh();
  ImageStore other;
  ASSERT_TRUE(CreateEmptyImage(other, 6));
  ImageBuilder(other).AddRaw(0, RawEntry("EMPTY", 0x10, ImageBuilder(other).AllocateChain(1)));
  std::vector<std::uint8_t> zeros(512, 0);
  other.WriteCluster(2, zeros.data(), 512, false);
  EXPECT_FALSE(other.EnsureTree()) << "a directory without a live entry";
}

// Every walk over a tree with dot entries out of their place ends: "." in
// the root, ".." with an extension, "." in a slot other than the first.
TEST_F(DirectoryTree, DotEntriesOutOfPlaceAreNeverFollowed) {
  build.AddRaw(0, RawEntry(".", 0x10, 0));
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  auto dotDotS = RawEntry("..", 0x10, 0);
  dotDotS[8] = 'S';
  build.AddRaw(sub, dotDotS);
  build.AddRaw(sub, RawEntry(".", 0x10, sub));
  build.AddFile(sub, "F.TXT", "f");
  ASSERT_TRUE(image.EnsureTree()) << image.TreeStatus().Text();

  struct Counter : TreeVisitor {
    Next Item(const ListEntry& item) override {
      ++items;
      return item.isDirectory ? Next::Enter : Next::Continue;
    }
    void BeginDirectory(const std::string& path, const std::vector<ListEntry>&) override { paths.push_back(path); }
    int items = 0;
    std::vector<std::string> paths;
  } counter;
  EXPECT_TRUE(WalkTree(image, counter));
  EXPECT_EQ(counter.paths, (std::vector<std::string>{"\\", "\\sub"}));
  EXPECT_EQ(counter.items, 6) << "root: . and sub; sub: .., ...s, . and f.txt";
  for (const ListEntry& item : test::ListInDiskOrder(image))
    if (item.displayName == ".") EXPECT_FALSE(image.ChangeDirectory(DirectoryMove::Enter, item.nodeIndex));
}

TEST(DirectoryTreeLimits, DirectoriesOfMoreThan65536EntriesAreRefused) {
  // 2049 clusters of 32 entries on a 2.88 MB image, every one used
  // (deleted entries count).
  ImageStore image;
  ASSERT_TRUE(CreateEmptyImage(image, 7));
  ImageBuilder build(image);
  const std::uint16_t big = build.AddDirectory(0, "BIG", 2049);
  std::vector<std::uint16_t> chain;
  ASSERT_TRUE(image.ChainClusters(big, chain));
  std::vector<std::uint8_t> deleted(image.clusterBytes, 0);
  for (std::size_t i = 0; i < deleted.size(); i += 32) deleted[i] = 0xE5;
  for (std::size_t i = 1; i < chain.size(); ++i) image.WriteCluster(chain[i], deleted.data(), image.clusterBytes, false);
  image.WriteBytes(image.ClusterOffset(chain[0]) + 64, image.clusterBytes - 64, deleted.data());  // after the dots
  build.Refresh();
  EXPECT_FALSE(image.EnsureTree());
  EXPECT_EQ(image.TreeStatus().cause(), Cause::ImageDamaged);
  EXPECT_EQ(image.TreeStatus().Text(), "The image is damaged: the directory \\big holds more than 65,536 entries");

  // One cluster fewer is a directory like any other.
  image.SetFatEntry(chain[chain.size() - 2], kFatEndMark);
  image.SetFatEntry(chain.back(), 0);
  image.WriteFat();
  build.Refresh();
  EXPECT_TRUE(image.EnsureTree()) << image.TreeStatus().Text();
}

TEST(EntryNames, DisplayNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"README  TXT", "readme.txt"}, {"GAMES      ", "games"}, {"MY FILE TXT", "my.txt"},
      {"A       B  ", "a.b"},        {"..         ", ".."},    {"X\x82Y     Z\x9A ", "x\x82y.z\x9A"},
  };
  for (auto [raw, shown] : cases) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(raw);
    EXPECT_EQ(DisplayName(b, b + 8), shown) << raw;
  }
}

TEST(EntryNames, HostNamesSplitInto83) {
  const std::pair<const char*, const char*> cases[] = {
      {"/docs/letter.txt", "LETTER  TXT"}, {"makefile", "MAKEFILE   "},
      {"averylongname.text", "AVERYLONTEX"}, {"a.b.c", "A       B.C"},
      {"dir.d/plain", "PLAIN      "},
  };
  for (auto [host, raw] : cases) {
    const ShortName n = SplitHostName(host);
    EXPECT_EQ(std::string(n.name.begin(), n.name.end()) + std::string(n.ext.begin(), n.ext.end()), raw) << host;
  }
}

}  // namespace
}  // namespace kvx
