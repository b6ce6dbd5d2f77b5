#include "core/floppy/FloppyFixture.h"

#include "floppy/DiskCommands.h"
#include "floppy/ReadDisk.h"

namespace kvx::test {
namespace {

TEST(DiskCommandSettings, WhatEachCommandPasses) {
  struct Case {
    bool ignoreRead, ignoreWrite, verify, checkDisk;
    int readMode, writeMode, checkMode, compareCheck;
  };
  const Case cases[] = {
      {false, false, true, true, 2, 2, 2, 2},
      {true, true, true, false, 1, 1, 1, 1},
      {false, true, false, true, 2, 1, 0, 2},
  };
  for (const Case& c : cases) {
    Settings s;
    s.ignoreRead = c.ignoreRead;
    s.ignoreWrite = c.ignoreWrite;
    s.verify = c.verify;
    s.checkDiskBeforeWrite = c.checkDisk;
    EXPECT_EQ(ReadModeFor(s), Tracks(c.readMode));
    for (bool format : {false, true}) {
      const WriteDiskRequest w = WriteRequestFor(s, 1, format);
      EXPECT_EQ(w.drive, 1);
      EXPECT_EQ(w.format, format);
      EXPECT_EQ(w.writeMode, Tracks(c.writeMode));
      EXPECT_EQ(w.checkMode, Tracks(c.checkMode));
      EXPECT_EQ(w.diskCheck, c.checkDisk);
      EXPECT_EQ(w.identical, nullptr);
    }
    bool identical;
    const WriteDiskRequest k = CompareRequestFor(s, 0, &identical);
    EXPECT_FALSE(k.format);
    EXPECT_EQ(k.writeMode, Tracks::None);
    EXPECT_EQ(k.checkMode, Tracks(c.compareCheck));
    EXPECT_FALSE(k.diskCheck);
    EXPECT_EQ(k.identical, &identical);
  }
}

class DiskCommandsTest : public FloppyTest {
protected:
  void SetUp() override {
    Drives(4);
    Insert(0, FormattedMedium(kRow144));
  }
  ImageStore image{&ui};
  int refreshes = 0;
  std::function<void()> refreshView = [this] { ++refreshes; };
};

TEST_F(DiskCommandsTest, ReadMakesANewImageFromTheFloppy) {
  const DiskOutcome read = ReadDiskCommand(ui, *system, 0, image, refreshView, SteppingTicks);
  EXPECT_TRUE(read.done);
  EXPECT_EQ(read.image, HeldImage::FromFloppy);
  EXPECT_TRUE(image.imagePresent);
  EXPECT_GE(refreshes, 2) << "the emptied list, then the disk's";

  // A failed read holds no image.
  sim[0]->Insert(nullptr);
  const DiskOutcome failed = ReadDiskCommand(ui, *system, 0, image, refreshView, SteppingTicks);
  EXPECT_FALSE(failed.done);
  EXPECT_EQ(failed.image, HeldImage::Emptied);
  EXPECT_FALSE(image.imagePresent);
}

TEST_F(DiskCommandsTest, WriteLeavesTheImageOnTheFloppy) {
  settings.checkDiskBeforeWrite = false;
  const DiskOutcome none = WriteDiskCommand(ui, *system, 0, false, image, SteppingTicks);
  EXPECT_FALSE(none.done);
  EXPECT_EQ(none.image, HeldImage::Unchanged);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Cannot perform this operation.\nAn open image file is required");

  MakeImage(image, kRow144);
  const DiskOutcome written = WriteDiskCommand(ui, *system, 0, true, image, SteppingTicks);
  EXPECT_TRUE(written.done);
  EXPECT_EQ(written.image, HeldImage::OnFloppy);

  // A failed write leaves everything as it was.
  sim[0]->medium()->writeProtected = true;
  const DiskOutcome failed = WriteDiskCommand(ui, *system, 0, false, image, SteppingTicks);
  EXPECT_FALSE(failed.done);
  EXPECT_EQ(failed.image, HeldImage::Unchanged);
  EXPECT_TRUE(image.imagePresent);
}

TEST_F(DiskCommandsTest, CompareSaysWhenTheDiskHoldsTheImage) {
  MakeImage(image, kRow144);
  settings.checkDiskBeforeWrite = false;
  ASSERT_TRUE(WriteDiskCommand(ui, *system, 0, false, image, SteppingTicks).done);
  ui.messages.clear();
  const DiskOutcome same = CompareDiskCommand(ui, *system, 0, image, SteppingTicks);
  EXPECT_TRUE(same.done);
  EXPECT_EQ(same.image, HeldImage::Unchanged);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Disk and image formats are identical");
  EXPECT_EQ(ui.messages[0].caption, "Comparing");

  sim[0]->medium()->track({70, 0}).data[100] ^= 1;
  ui.messages.clear();
  ui.answers = {Answer::Ignore};
  EXPECT_FALSE(CompareDiskCommand(ui, *system, 0, image, SteppingTicks).done);
  ASSERT_EQ(ui.messages.size(), 1u) << "only the track's box";
}

TEST_F(DiskCommandsTest, BatchTransfersGoThroughTheDrives) {
  const DiskTransfers disks = DriveTransfers(ui, *system);
  ASSERT_TRUE(disks.readDisk(image, {0, 2, refreshView}));
  EXPECT_TRUE(image.imagePresent);
  settings.checkDiskBeforeWrite = false;
  Insert(0, FormattedMedium(kRow144));
  EXPECT_TRUE(disks.writeDisk(image, {0, 2, 2, 2, false, false}));
  EXPECT_TRUE(CompareDiskCommand(ui, *system, 0, image, SteppingTicks).done);
}

}  // namespace
}  // namespace kvx::test
