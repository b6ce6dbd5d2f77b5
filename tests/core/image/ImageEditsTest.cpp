#include "image/ImageEdits.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using test::ImageBuilder;
using test::RawEntry;

class ImageEdits : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(CreateEmptyImage(image, 6));
    ASSERT_TRUE(image.ParseBootSector());
  }
  test::ScriptedUserInterface ui;
  ImageStore image{&ui};
  ImageBuilder build{image};
};

TEST_F(ImageEdits, DeletedClustersAreReusedFirst) {
  build.AddFile(0, "A.BIN", std::string(1500, 'a'));  // clusters 2-4
  build.AddFile(0, "B.BIN", "b");                     // cluster 5
  const std::uint32_t before = image.FreeClusterCount();
  const auto a = RawEntry("A.BIN", 0);
  ASSERT_TRUE(DeleteEntry(image, a.data(), a.data() + 8, true));
  EXPECT_EQ(image.FreeClusterCount(), before + 3);
  EXPECT_EQ(image.FirstFreeCluster(), 2);
  EXPECT_EQ(test::ListInDiskOrder(image).size(), 1u);
  EXPECT_EQ(test::ImageBytes(image, image.rootStart, 1)[0], 0xE5);
  EXPECT_FALSE(DeleteEntry(image, a.data(), a.data() + 8, false)) << "gone";
}

TEST_F(ImageEdits, OnlyEmptyDirectoriesCanBeDeleted) {
  const std::uint16_t full = build.AddDirectory(0, "FULL");
  build.AddFile(full, "X.TXT", "x");
  const std::uint16_t empty = build.AddDirectory(0, "EMPTY", 2);
  build.AddFile(0, "F.TXT", "f");
  const auto fullEntry = RawEntry("FULL", 0), emptyEntry = RawEntry("EMPTY", 0);
  EXPECT_FALSE(DeleteEntry(image, fullEntry.data(), fullEntry.data() + 8, false));
  EXPECT_TRUE(DeleteEntry(image, emptyEntry.data(), emptyEntry.data() + 8, false));

  // A selection holding the non-empty directory deletes nothing.
  const auto items = test::ListInDiskOrder(image);
  EXPECT_EQ(DeleteEntries(ui, image, items, items, true), DeleteOutcome::NonEmptyDirectory);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "You cannot delete a non-empty subdirectory");
  EXPECT_EQ(test::ListInDiskOrder(image).size(), 3u);

  const std::uint32_t before = image.FreeClusterCount();
  const std::vector<ListEntry> some = {items[1], items[2]};
  ui.answers = {Answer::No};
  EXPECT_EQ(DeleteEntries(ui, image, some, some, true), DeleteOutcome::Declined);
  EXPECT_EQ(ui.messages.back().text, "Do you want to delete 2 files occuping 1 bytes?");
  EXPECT_EQ(ui.messages.back().caption, "Delete");
  ui.answers = {Answer::Yes};
  EXPECT_EQ(DeleteEntries(ui, image, some, some, true), DeleteOutcome::Deleted);
  EXPECT_EQ(image.FreeClusterCount(), before + 3);
  EXPECT_EQ(image.GetFatEntry(empty), 0);
  EXPECT_EQ(test::ListInDiskOrder(image).size(), 1u);
}

// A subdirectory whose own "." is damaged is still found through the entry
// that leads to it: new entries go into it, deletions find theirs.
TEST_F(ImageEdits, EditsFindADirectoryThroughItsParentsEntry) {
  const std::uint16_t games = build.AddDirectory(0, "GAMES");
  build.AddFile(games, "SCORES.DAT", std::string(700, 's'));
  image.WriteBytes(image.ClusterOffset(games), 32, RawEntry(".", 0x10, 0xFFF0).data());
  build.Refresh();
  ASSERT_TRUE(image.ChangeDirectoryByName("GAMES"));
  ASSERT_TRUE(MakeDirectory(image, "NEW"));
  const auto scores = RawEntry("SCORES.DAT", 0);
  ASSERT_TRUE(DeleteEntry(image, scores.data(), scores.data() + 8, true));
  build.Refresh();
  ASSERT_TRUE(image.ChangeDirectoryByName("GAMES"));
  std::vector<std::string> names;
  for (const ListEntry& item : test::ListInDiskOrder(image)) names.push_back(item.displayName);
  EXPECT_EQ(names, (std::vector<std::string>{"..", "new"}));
  EXPECT_EQ(image.GetFatEntry(3), 0) << "the file's clusters are free";
  std::vector<std::uint16_t> chain;
  EXPECT_FALSE(image.ChainClusters(0xFFF0, chain)) << "an end mark starts no chain";
}

// When the disk no longer holds the entry the tree knows, a deletion changes
// nothing and says so.
TEST_F(ImageEdits, ADeletionThatDoesNotFindItsEntryChangesNothing) {
  build.AddFile(0, "A.BIN", std::string(1500, 'a'));
  ASSERT_TRUE(image.EnsureTree());
  image.WriteBytes(image.rootStart, 11, reinterpret_cast<const std::uint8_t*>("OTHER   BIN"));
  const auto before = test::ImageBytes(image, 0, image.dataStart);
  const auto a = RawEntry("A.BIN", 0);
  const Status gone = DeleteEntry(image, a.data(), a.data() + 8, true);
  EXPECT_EQ(gone.cause(), Cause::ImageDamaged);
  EXPECT_TRUE(test::ImageBytes(image, 0, image.dataStart) == before) << "no cluster freed, no entry touched";
  ASSERT_GE(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages.back().text, "Internal delerror");
}

TEST_F(ImageEdits, NewDirectoriesLinkToTheirParent) {
  ASSERT_TRUE(MakeDirectory(image, "games"));
  ASSERT_TRUE(image.ChangeDirectoryByName("GAMES"));
  const std::uint16_t games = (*image.currentNodes)[0].cluster;
  EXPECT_EQ(boot::Get16(test::ImageBytes(image, image.ClusterOffset(games) + 32, 32).data(), 0x1A), 0) << "'..' of a root child";
  ASSERT_TRUE(MakeDirectory(image, "chess"));
  ASSERT_TRUE(image.ChangeDirectoryByName("chess"));
  const std::uint16_t chess = (*image.currentNodes)[0].cluster;
  const auto block = test::ImageBytes(image, image.ClusterOffset(chess), 512);
  EXPECT_EQ(boot::Get16(block.data(), 0x1A), chess);
  EXPECT_EQ(boot::Get16(block.data() + 32, 0x1A), games);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 64, block.end()), std::vector<std::uint8_t>(448, 0));
  std::string path;
  image.GetCurrentPath(path);
  EXPECT_EQ(path, "\\games\\chess");
  EXPECT_TRUE(image.ChangeDirectory(DirectoryMove::Parent));
  EXPECT_TRUE(image.ChangeDirectory(DirectoryMove::Parent));
  EXPECT_EQ(test::ListInDiskOrder(image).size(), 1u);
}

TEST_F(ImageEdits, DirectoryNamesMustBeFree) {
  build.AddFile(0, "TAKEN.TXT", "t");
  const std::uint32_t before = image.FreeClusterCount();
  EXPECT_FALSE(MakeDirectory(image, "taken.txt"));
  EXPECT_EQ(image.FreeClusterCount(), before);
  while (image.FreeClusterCount() > 0) image.SetFatEntry(image.FirstFreeCluster(), kFatEndMark);
  EXPECT_FALSE(MakeDirectory(image, "nospace"));
}

TEST_F(ImageEdits, VolumeLabels) {
  ASSERT_TRUE(SetVolumeLabel(image, "MYDISK"));
  auto root = test::ImageBytes(image, image.rootStart, 32);
  EXPECT_EQ(std::string(root.begin(), root.begin() + 11), "MYDISK     ");
  EXPECT_EQ(root[11], 0x08);
  std::string label;
  ASSERT_TRUE(image.GetVolumeLabel(label));
  EXPECT_EQ(label, "MYDISK     ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(test::ImageBytes(image, 0x2B, 11).data()), 11), "MYDISK     ");

  ASSERT_TRUE(SetVolumeLabel(image, std::nullopt));
  EXPECT_EQ(test::ImageBytes(image, image.rootStart, 1)[0], 0xE5);
  EXPECT_FALSE(image.GetVolumeLabel(label));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(test::ImageBytes(image, 0x2B, 11).data()), 11), "NO NAME    ");

  build.AddRaw(0, RawEntry("ONE        ", 0x08));
  build.AddRaw(0, RawEntry("TWO        ", 0x08));
  ASSERT_TRUE(SetVolumeLabel(image, "THREE"));
  int labels = 0;
  root = test::ImageBytes(image, image.rootStart, 4 * 32);
  for (int i = 0; i < 4; ++i)
    if (root[i * 32] != 0xE5 && root[i * 32] != 0 && (root[i * 32 + 11] & 0x08)) ++labels;
  EXPECT_EQ(labels, 1);
}

TEST_F(ImageEdits, AFullRootTakesNoLabel) {
  for (int i = 0; i < 224; ++i) build.AddFile(0, "F" + std::to_string(i), "");
  const auto before = test::ImageBytes(image, image.rootStart, 224 * 32);
  EXPECT_FALSE(SetVolumeLabel(image, "FULL"));
  EXPECT_EQ(test::ImageBytes(image, image.rootStart, 224 * 32), before);
}

}  // namespace
}  // namespace kvx
