#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using test::ImageBuilder;
using test::RawEntry;

class DirectoryUpdates : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(CreateEmptyImage(image, 6));
    ASSERT_TRUE(image.ParseBootSector());
  }
  ImageStore image;
  ImageBuilder build{image};
};

TEST_F(DirectoryUpdates, EndOfDirectorySlotMovesTheEndMark) {
  for (int i = 0; i < 5; ++i) build.AddFile(0, "F" + std::to_string(i) + ".TXT", "");
  // A stale entry after the end mark must not come back to life.
  const auto stale = RawEntry("STALE.TXT", 0x20);
  image.WriteBytes(image.rootStart + 6 * 32, 32, stale.data());
  ASSERT_TRUE(image.EnsureTree());
  const auto added = RawEntry("NEW.TXT", 0x20);
  EXPECT_EQ(image.AddDirEntry(added.data()), kFreeSlot);
  EXPECT_EQ(test::ImageBytes(image, image.rootStart + 5 * 32, 32), added);
  EXPECT_EQ(test::ImageBytes(image, image.rootStart + 6 * 32, 1)[0], 0x00);
}

TEST_F(DirectoryUpdates, FullSubdirectoryGrowsByTheLowestFreeCluster) {
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  for (int i = 0; i < 14; ++i) build.AddFile(sub, "F" + std::to_string(i), "");  // 16 entries with . and ..
  build.AddFile(0, "AFTER.BIN", std::string(1024, 'a'));  // takes the clusters after SUB's
  image.SetFatEntry(3, 0);  // and a hole below them
  image.WriteFat();
  ASSERT_TRUE(image.ChangeDirectoryByName("SUB"));
  EXPECT_EQ(image.DirectoryRoom(), kRoomAfterGrowing);
  const auto added = RawEntry("NEW.TXT", 0x20);
  EXPECT_EQ(image.AddDirEntry(added.data()), kRoomAfterGrowing);
  EXPECT_EQ(image.GetFatEntry(sub), 3);
  EXPECT_EQ(image.GetFatEntry(3), kFatEndMark);
  const auto cluster = test::ImageBytes(image, image.ClusterOffset(3), 512);
  EXPECT_EQ(std::vector<std::uint8_t>(cluster.begin(), cluster.begin() + 32), added);
  EXPECT_EQ(std::vector<std::uint8_t>(cluster.begin() + 32, cluster.end()), std::vector<std::uint8_t>(480, 0));
}

TEST_F(DirectoryUpdates, RoomForFilesCountsTheDirectoryToo) {
  build.AllocateChain(1);  // cluster 2, freed below
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  for (int i = 0; i < 14; ++i) build.AddFile(sub, "F" + std::to_string(i), "");
  // Take every cluster but three, cluster 2 being free among them.
  while (image.FreeClusterCount() > 0) image.SetFatEntry(image.FirstFreeCluster(), kFatEndMark);
  for (std::uint16_t c : {2, 100, 2000}) image.SetFatEntry(c, 0);
  image.WriteFat();
  ASSERT_TRUE(image.EnsureTree());
  EXPECT_TRUE(image.HasRoomFor(3 * 512)) << "root has a slot";
  EXPECT_FALSE(image.HasRoomFor(3 * 512 + 1));
  ASSERT_TRUE(image.ChangeDirectoryByName("SUB"));
  EXPECT_FALSE(image.HasRoomFor(3 * 512)) << "the full directory needs a cluster of its own";
  EXPECT_TRUE(image.HasRoomFor(2 * 512));
  for (std::uint16_t c : {2, 100, 2000}) image.SetFatEntry(c, kFatEndMark);
  EXPECT_FALSE(image.HasRoomFor(0));
  image.ChangeDirectory(DirectoryMove::Root);
  EXPECT_TRUE(image.HasRoomFor(0)) << "an empty file needs only a slot";
}

TEST_F(DirectoryUpdates, AppendedNodesShowInTheTreeAtOnce) {
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  build.AddDirectory(sub, "CHILD");
  ASSERT_TRUE(image.ChangeDirectoryByName("SUB"));
  const auto e = RawEntry("LAST.TXT", 0x20);
  ASSERT_EQ(image.AddDirEntry(e.data()), kFreeSlot);
  ASSERT_TRUE(image.AppendNode(EntryToNode(e.data())));
  ASSERT_TRUE(image.ChangeDirectoryByName("CHILD"));
  ASSERT_TRUE(image.ChangeDirectory(DirectoryMove::Parent));
  std::vector<ListEntry> items;
  image.FillListEntries(kSortDiskOrder, items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items.back().displayName, "last.txt");
}

TEST_F(DirectoryUpdates, DeletingAnEntryTakesItsLongNameWithIt) {
  // "Long name.txt" as a later system writes it: two long-name entries, then the short one.
  std::vector<std::uint8_t> lfn2(32, 0), lfn1(32, 0);
  const auto shortEntry = RawEntry("LONGNA~1.TXT", 0x20);
  std::uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + shortEntry[i]);
  lfn2[0] = 0x42;
  lfn1[0] = 0x01;
  for (auto* l : {&lfn2, &lfn1}) {
    (*l)[11] = 0x0F;
    (*l)[13] = sum;
  }
  auto other = lfn1;
  other[13] = static_cast<std::uint8_t>(sum + 1);  // belongs to another name
  build.AddRaw(0, other);
  build.AddRaw(0, lfn2);
  build.AddRaw(0, lfn1);
  build.AddRaw(0, shortEntry);
  ASSERT_TRUE(image.EnsureTree());
  const int index = image.FindNode(shortEntry.data(), shortEntry.data() + 8);
  ASSERT_GE(index, 0);
  ASSERT_TRUE(image.DeleteDirEntry((*image.currentNodes)[index]));
  const auto root = test::ImageBytes(image, image.rootStart, 4 * 32);
  EXPECT_EQ(root[0], 0x01) << "a long name of another entry stays";
  EXPECT_EQ(root[32], 0xE5);
  EXPECT_EQ(root[64], 0xE5);
  EXPECT_EQ(root[96], 0xE5);
}

TEST_F(DirectoryUpdates, DeletingAnUnknownNameIsReported) {
  test::ScriptedUserInterface ui;
  image.SetUserInterface(&ui);
  ASSERT_TRUE(image.EnsureTree());
  const auto e = RawEntry("GHOST.TXT", 0x20);
  const Status gone = image.DeleteDirEntry(EntryToNode(e.data()));
  EXPECT_EQ(gone.cause(), Cause::ImageDamaged);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "***********************NOTFOUND");
}

TEST_F(DirectoryUpdates, SettingAttributesChangesOnlyTheFourAndOnlyThatEntry) {
  build.AddDirectory(0, "SUB");
  build.AddFile(0, "A.TXT", "a");
  build.AddFile(0, "B.TXT", "b");
  ASSERT_TRUE(image.EnsureTree());
  const auto a = RawEntry("A.TXT", 0x20), s = RawEntry("SUB", 0x10);
  const int fileIndex = image.FindNode(a.data(), a.data() + 8), dirIndex = image.FindNode(s.data(), s.data() + 8);
  ASSERT_GE(fileIndex, 0);
  ASSERT_GE(dirIndex, 0);
  const auto before = test::ImageBytes(image, image.rootStart, 3 * 32);
  // Read-only and hidden on, archive off; the directory and volume bits asked for are ignored.
  ASSERT_TRUE(image.SetAttributes(static_cast<std::uint16_t>(fileIndex),
                                  attr::kReadOnly | attr::kHidden | attr::kDirectory | attr::kVolumeLabel));
  ASSERT_TRUE(image.SetAttributes(static_cast<std::uint16_t>(dirIndex), attr::kSystem));
  auto after = test::ImageBytes(image, image.rootStart, 3 * 32);
  EXPECT_EQ(after[1 * 32 + 11], attr::kReadOnly | attr::kHidden);
  EXPECT_EQ(after[0 * 32 + 11], attr::kDirectory | attr::kSystem);
  EXPECT_EQ((*image.currentNodes)[fileIndex].attr, attr::kReadOnly | attr::kHidden) << "the tree follows";
  after[1 * 32 + 11] = before[1 * 32 + 11];
  after[0 * 32 + 11] = before[0 * 32 + 11];
  EXPECT_EQ(after, before) << "nothing else changed";
}

}  // namespace
}  // namespace kvx
