#include "image/ImageEdits.h"
#include "image/ImageStore.h"
#include "image/MoveEntry.h"
#include "image/NewImage.h"
#include "support/ImageBuilder.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using test::ImageBuilder;

class MoveEntry : public testing::Test {
protected:
  void SetUp() override { Make(6); }
  void Make(std::size_t row) {
    image.Clear();
    ASSERT_TRUE(CreateEmptyImage(image, row));
    ASSERT_TRUE(image.ParseBootSector());
  }
  // The tree as read back from the image's bytes, at `path`.
  void Reread(const std::string& path = "\\") {
    build.Refresh();
    ASSERT_TRUE(image.EnsureTree());
    image.ChangeDirectory(DirectoryMove::Root);
    std::string part;
    for (char c : path.substr(1) + "\\") {
      if (c != '\\') {
        part += c;
      } else if (!part.empty()) {
        ASSERT_TRUE(image.ChangeDirectoryByName(part)) << part;
        part.clear();
      }
    }
  }
  int Index(const std::string& name) { return image.FindByName(name); }
  const DirNode& Node(const std::string& name) {
    const int i = Index(name);
    EXPECT_GE(i, 0) << name;
    return (*image.currentNodes)[static_cast<std::size_t>(std::max(i, 0))];
  }
  std::vector<std::uint8_t> Bytes() { return test::ImageBytes(image, 0, image.DeclaredImageBytes()); }
  std::string Content(const std::string& name) {
    const DirNode& node = Node(name);
    std::uint32_t length = node.size;
    std::vector<std::uint8_t> bytes;
    if (length == 0 || !image.ReadChain(node.cluster, length, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
  }

  ImageStore image;
  ImageBuilder build{image};
};

TEST_F(MoveEntry, RenameGivesNewNamesAndKeepsTheRestOfTheEntry) {
  const std::string text(1300, 'r');
  const std::uint16_t first = build.AddFile(0, "REPORT.TXT", text, 0x21, 0x5A21, 0x6000);
  build.AddFile(0, "OTHER.TXT", "o");
  Reread();
  ASSERT_TRUE(RenameNode(image, Index("REPORT.TXT"), "Annual report 2024.txt"));
  Reread();
  const DirNode& renamed = Node("annual REPORT 2024.TXT");
  EXPECT_EQ(renamed.longName, "Annual report 2024.txt");
  EXPECT_EQ(std::string(renamed.name.begin(), renamed.name.end()) + std::string(renamed.ext.begin(), renamed.ext.end()),
            "ANNUAL~1TXT");
  EXPECT_EQ(renamed.attr, 0x21);
  EXPECT_EQ(renamed.date, 0x5A21);
  EXPECT_EQ(renamed.time, 0x6000);
  EXPECT_EQ(renamed.cluster, first);
  EXPECT_EQ(Content("ANNUAL~1.TXT"), text);
  EXPECT_LT(Index("REPORT.TXT"), 0);

  // Back to a short name: the long-name entries go, the case stays in the flags.
  ASSERT_TRUE(RenameNode(image, Index("ANNUAL~1.TXT"), "report.txt"));
  Reread();
  EXPECT_TRUE(Node("REPORT.TXT").longName.empty());
  EXPECT_EQ(image.NameOnHost(Node("REPORT.TXT")), "report.txt");
  const auto root = test::ImageBytes(image, image.rootStart, 6 * 32);
  for (std::size_t slot = 0; slot < 6; ++slot) {
    if (root[slot * 32] == 0) break;
    const bool liveLongName = root[slot * 32 + 11] == 0x0F && root[slot * 32] != 0xE5;
    EXPECT_FALSE(liveLongName) << "slot " << slot;
  }
  EXPECT_EQ(Content("report.txt"), text);
  EXPECT_EQ(image.currentNodeCount(), 2u);
}

TEST_F(MoveEntry, ChangingOnlyTheCaseWorks) {
  build.AddFile(0, "README.TXT", "r");
  Reread();
  ASSERT_TRUE(RenameNode(image, Index("README.TXT"), "readme.txt"));
  Reread();
  EXPECT_EQ(image.NameOnHost(Node("readme.txt")), "readme.txt");
  ASSERT_TRUE(RenameNode(image, Index("readme.txt"), "README.TXT"));
  Reread();
  EXPECT_EQ(image.NameOnHost(Node("readme.txt")), "README.TXT");

  // A long name keeps its short name when only its case changes.
  ASSERT_TRUE(RenameNode(image, Index("README.TXT"), "Notes Long.txt"));
  Reread();
  ASSERT_TRUE(RenameNode(image, Index("notes long.txt"), "NOTES LONG.TXT"));
  Reread();
  EXPECT_EQ(Node("NOTESL~1.TXT").longName, "NOTES LONG.TXT");
  EXPECT_EQ(image.currentNodeCount(), 1u);
}

TEST_F(MoveEntry, RefusalsChangeNothing) {
  const std::uint16_t games = build.AddDirectory(0, "GAMES");
  const std::uint16_t sub = build.AddDirectory(games, "SUB");
  build.AddFile(sub, "DEEP.DAT", "d");
  build.AddFile(0, "A.TXT", "a");
  build.AddFile(0, "B.TXT", "b");
  Reread();
  ASSERT_TRUE(RenameNode(image, Index("B.TXT"), "Second file.txt"));
  Reread();
  const std::vector<std::uint8_t> before = Bytes();

  struct Case {
    const char* name;
    Cause cause;
  };
  const Case renames[] = {
      {"second FILE.txt", Cause::NameTaken},  // another entry's long name, in another case
      {"second~1.txt", Cause::NameTaken},    // its short name
      {"games", Cause::NameTaken},
      {"", Cause::InvalidName},
      {".", Cause::InvalidName},
      {"..", Cause::InvalidName},
      {" . ", Cause::InvalidName},
      {"a*b.txt", Cause::InvalidName},
      {"a?.txt", Cause::InvalidName},
      {"dir/a.txt", Cause::InvalidName},
      {"dir\\a.txt", Cause::InvalidName},
      {"a\x01.txt", Cause::InvalidName},
      {"a|b<c>.txt", Cause::InvalidName},
  };
  for (const Case& c : renames) {
    const Status status = RenameNode(image, Index("A.TXT"), c.name);
    EXPECT_EQ(status.cause(), c.cause) << c.name;
  }
  EXPECT_EQ(RenameNode(image, Index("A.TXT"), std::string(256, 'x')).cause(), Cause::InvalidName);

  // A directory into itself or below itself.
  const int gamesIndex = Index("GAMES");
  NodeArray& gamesDir = *Node("GAMES").children;
  NodeArray& subDir = *gamesDir[static_cast<std::size_t>(2)].children;
  EXPECT_EQ(MoveNode(image, gamesIndex, gamesDir).cause(), Cause::Unsupported);
  EXPECT_EQ(MoveNode(image, gamesIndex, subDir).cause(), Cause::Unsupported);
  EXPECT_EQ(MoveNode(image, gamesIndex, subDir, "NEW").cause(), Cause::Unsupported);
  // A name the target has, and "." and "..".
  ASSERT_TRUE(image.ChangeDirectoryByName("GAMES"));
  EXPECT_EQ(MoveNode(image, 0, *image.rootNodes).cause(), Cause::NotFound) << ".";
  EXPECT_EQ(MoveNode(image, 1, *image.rootNodes).cause(), Cause::NotFound) << "..";
  EXPECT_EQ(MoveNode(image, 2, *image.rootNodes, "a.txt").cause(), Cause::NameTaken);

  EXPECT_EQ(Bytes(), before);
  Reread();
  EXPECT_EQ(image.currentNodeCount(), 3u);
  Reread("\\GAMES\\SUB");
  EXPECT_GE(Index("DEEP.DAT"), 0);
}

TEST_F(MoveEntry, AMovedDirectoryTakesItsTreeAndPointsDotDotAtItsNewParent) {
  const std::uint16_t games = build.AddDirectory(0, "GAMES");
  const std::uint16_t other = build.AddDirectory(0, "OTHER");
  const std::uint16_t sub = build.AddDirectory(games, "SUB");
  const std::string data(2000, 'x');
  const std::uint16_t deepFirst = build.AddFile(sub, "DEEP.DAT", data);
  Reread();
  const std::uint32_t free = image.FreeClusterCount();
  auto dotDotCluster = [&] {
    return static_cast<std::uint16_t>(test::ImageBytes(image, image.ClusterOffset(sub) + 32 + 0x1A, 2)[0] |
                                      test::ImageBytes(image, image.ClusterOffset(sub) + 32 + 0x1B, 1)[0] << 8);
  };
  ASSERT_EQ(dotDotCluster(), games);

  // \GAMES\SUB -> \OTHER
  Reread("\\GAMES");
  NodeArray& otherDir = *(*image.rootNodes)[static_cast<std::size_t>(1)].children;
  ASSERT_TRUE(MoveNode(image, Index("SUB"), otherDir));
  EXPECT_EQ(dotDotCluster(), other);
  EXPECT_EQ(image.FreeClusterCount(), free) << "nothing copied";
  // The tree in memory knows at once, and the bytes say the same.
  ASSERT_TRUE(image.ChangeDirectory(DirectoryMove::Root));
  ASSERT_TRUE(image.ChangeDirectoryByName("OTHER"));
  ASSERT_TRUE(image.ChangeDirectoryByName("SUB"));
  ASSERT_TRUE(image.ChangeDirectory(DirectoryMove::Parent));
  EXPECT_EQ(image.currentNodes, &otherDir);
  Reread("\\OTHER\\SUB");
  EXPECT_EQ(Node("DEEP.DAT").cluster, deepFirst);
  EXPECT_EQ(Content("DEEP.DAT"), data);
  Reread("\\GAMES");
  EXPECT_LT(Index("SUB"), 0);

  // \OTHER\SUB -> the root, renamed on the way.
  Reread("\\OTHER");
  ASSERT_TRUE(MoveNode(image, Index("SUB"), *image.rootNodes, "Saved games"));
  EXPECT_EQ(dotDotCluster(), 0) << "the root is cluster 0";
  Reread("\\Saved games");
  EXPECT_EQ(Content("DEEP.DAT"), data);
  Reread();
  EXPECT_EQ(image.currentNodeCount(), 3u);
}

TEST_F(MoveEntry, AMovedFileKeepsItsNamesUnlessTheTargetHasTheShortOne) {
  const std::uint16_t dir = build.AddDirectory(0, "DIR");
  build.AddFile(0, "A.TXT", "first");
  build.AddFile(0, "B.TXT", "second");
  build.AddFile(dir, "NOTESL~1.TXT", "there already");
  Reread();
  ASSERT_TRUE(RenameNode(image, Index("A.TXT"), "Notes Long.txt"));
  ASSERT_TRUE(RenameNode(image, Index("B.TXT"), "small.txt"));
  Reread();
  NodeArray& target = *Node("DIR").children;
  ASSERT_TRUE(MoveNode(image, Index("Notes Long.txt"), target));
  ASSERT_TRUE(MoveNode(image, Index("small.txt"), target));
  Reread("\\DIR");
  EXPECT_EQ(Node("Notes Long.txt").longName, "Notes Long.txt");
  EXPECT_EQ(Index("NOTESL~2.TXT"), Index("Notes Long.txt")) << "a new short name, the long one kept";
  EXPECT_EQ(Content("notes long.txt"), "first");
  EXPECT_EQ(image.NameOnHost(Node("SMALL.TXT")), "small.txt") << "the case flags move with it";
  EXPECT_EQ(Content("NOTESL~1.TXT"), "there already");
  Reread();
  EXPECT_EQ(image.currentNodeCount(), 1u);
}

TEST_F(MoveEntry, AFullRootRenamesInPlaceWhenTheNewNameFits) {
  Make(0);  // 160K: 112 root entries
  for (int i = 0; i < 112; ++i) build.AddFile(0, "F" + std::to_string(i) + ".TXT", "");
  Reread();
  ASSERT_EQ(image.DirectoryRoom(1), kNoRoom);
  ASSERT_TRUE(RenameNode(image, Index("F7.TXT"), "SEVEN.TXT"));
  Reread();
  EXPECT_GE(Index("SEVEN.TXT"), 0);
  EXPECT_EQ(image.currentNodeCount(), 112u);
  const std::vector<std::uint8_t> before = Bytes();
  EXPECT_EQ(RenameNode(image, Index("F8.TXT"), "a name that needs long-name entries").cause(),
            Cause::DirectoryFull);
  EXPECT_EQ(Bytes(), before);
}

TEST_F(MoveEntry, DeletingATreeFreesEveryClusterOfIt) {
  build.AddFile(0, "KEEP.TXT", "keep");
  Reread();
  const std::uint32_t free = image.FreeClusterCount();
  const std::uint16_t games = build.AddDirectory(0, "GAMES");
  const std::uint16_t sub = build.AddDirectory(games, "SUB", 2);
  build.AddFile(sub, "BIG.DAT", std::string(3000, 'b'));
  build.AddFile(sub, "RO.TXT", "read-only", 0x21);
  build.AddFile(games, "TOP.TXT", "t");
  build.AddDirectory(games, "EMPTY");
  Reread();
  ASSERT_LT(image.FreeClusterCount(), free);
  ASSERT_TRUE(DeleteTree(image, Index("GAMES")));
  EXPECT_EQ(image.FreeClusterCount(), free);
  Reread();
  EXPECT_LT(Index("GAMES"), 0);
  EXPECT_EQ(Content("KEEP.TXT"), "keep");
  EXPECT_EQ(image.FreeClusterCount(), free) << "as the bytes say";

  // A file goes as DeleteNode lets it; "." and ".." never.
  ASSERT_TRUE(DeleteTree(image, Index("KEEP.TXT")));
  build.AddDirectory(0, "DIR");
  Reread("\\DIR");
  EXPECT_FALSE(DeleteTree(image, 0));
  EXPECT_FALSE(DeleteTree(image, 1));
}

// A full subdirectory grows by a cluster to take a moved entry; with no
// cluster left the move is refused and nothing changes.
TEST_F(MoveEntry, AFullSubdirectoryGrowsForAMovedEntry) {
  const std::uint16_t full = build.AddDirectory(0, "FULL");
  for (int i = 0; i < 14; ++i) build.AddFile(full, "F" + std::to_string(i) + ".TXT", "");
  build.AddFile(0, "A.TXT", "a");
  build.AddFile(0, "B.TXT", "b");
  Reread();
  ASSERT_EQ(image.currentNodeCount(), 3u);
  NodeArray& target = *Node("FULL").children;
  ASSERT_EQ(target.size(), 16u) << "one 512-byte cluster holds 16 entries";
  const std::uint32_t free = image.FreeClusterCount();
  ASSERT_TRUE(MoveNode(image, Index("A.TXT"), target));
  EXPECT_EQ(image.FreeClusterCount(), free - 1);
  std::vector<std::uint16_t> chain;
  ASSERT_TRUE(image.ChainClusters(full, chain));
  EXPECT_EQ(chain.size(), 2u);
  Reread("\\FULL");
  EXPECT_EQ(Content("A.TXT"), "a");

  // Fill the rest of the image, and the second cluster too.
  for (int i = 14; i < 29; ++i) build.AddFile(full, "F" + std::to_string(i) + ".TXT", "");
  build.AllocateChain(image.FreeClusterCount());
  Reread();
  const std::vector<std::uint8_t> before = Bytes();
  EXPECT_EQ(MoveNode(image, Index("B.TXT"), *Node("FULL").children).cause(), Cause::ImageFull);
  EXPECT_EQ(Bytes(), before);
}

// An entry that is not where the tree says (the image changed under it) is
// neither renamed, moved nor deleted, and nothing else changes.
TEST_F(MoveEntry, AnEntryNotWhereTheTreeSaysIsLeftAlone) {
  const std::uint16_t games = build.AddDirectory(0, "GAMES");
  build.AddFile(games, "X.DAT", std::string(1500, 'x'));
  build.AddDirectory(0, "OTHER");
  Reread();
  image.WriteBytes(image.rootStart, 11, reinterpret_cast<const std::uint8_t*>("ELSEWHERE  "));
  const std::vector<std::uint8_t> before = Bytes();
  const int index = Index("GAMES");
  EXPECT_EQ(RenameNode(image, index, "Games old").cause(), Cause::ImageDamaged);
  EXPECT_EQ(MoveNode(image, index, *Node("OTHER").children).cause(), Cause::ImageDamaged);
  EXPECT_EQ(DeleteTree(image, index).cause(), Cause::ImageDamaged);
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(image.currentNodeCount(), 2u);
}

}  // namespace
}  // namespace kvx
