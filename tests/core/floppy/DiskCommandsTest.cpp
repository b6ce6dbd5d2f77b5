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
  std::string name = "old.ima";
  bool modified = false;
  std::uint32_t saved = 3, written = 2;
  RunCounters run;
  CurrentImage current{image, name, modified, saved, written, run};
  int titles = 0, refreshes = 0, labels = 0;
  DiskCommandHooks hooks{nullptr, [this] { ++refreshes; }, [this] { ++titles; }, [this] { ++labels; }};
};

TEST_F(DiskCommandsTest, ReadMakesAnUntitledModifiedImage) {
  EXPECT_TRUE(ReadDiskCommand(ui, *system, 0, current, hooks, SteppingTicks));
  EXPECT_TRUE(image.imagePresent);
  EXPECT_EQ(name, "");
  EXPECT_TRUE(modified);
  EXPECT_EQ(saved, 0u);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(run.read, 1u);
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(labels, 1);

  // Not going on when the modified image is not saved.
  hooks.askSaveIfModified = [] { return false; };
  EXPECT_FALSE(ReadDiskCommand(ui, *system, 0, current, hooks, SteppingTicks));
  EXPECT_TRUE(image.imagePresent);
  EXPECT_EQ(run.read, 1u);

  // A failed read holds no image.
  hooks.askSaveIfModified = nullptr;
  sim[0]->Insert(nullptr);
  EXPECT_FALSE(ReadDiskCommand(ui, *system, 0, current, hooks, SteppingTicks));
  EXPECT_FALSE(image.imagePresent);
  EXPECT_EQ(run.read, 1u);
}

TEST_F(DiskCommandsTest, WriteClearsTheModifiedFlagAndCounts) {
  settings.checkDiskBeforeWrite = false;
  EXPECT_FALSE(WriteDiskCommand(ui, *system, 0, false, current, hooks, SteppingTicks));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Cannot perform this operation.\nAn open image file is required");

  MakeImage(image, kRow144);
  modified = true;
  EXPECT_TRUE(WriteDiskCommand(ui, *system, 0, true, current, hooks, SteppingTicks));
  EXPECT_FALSE(modified);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(run.written, 1u);
  EXPECT_EQ(name, "old.ima");

  // A failed write leaves everything as it was.
  modified = true;
  sim[0]->medium()->writeProtected = true;
  EXPECT_FALSE(WriteDiskCommand(ui, *system, 0, false, current, hooks, SteppingTicks));
  EXPECT_TRUE(modified);
  EXPECT_EQ(written, 3u);
}

TEST_F(DiskCommandsTest, CompareSaysWhenTheDiskHoldsTheImage) {
  MakeImage(image, kRow144);
  settings.checkDiskBeforeWrite = false;
  ASSERT_TRUE(WriteDiskCommand(ui, *system, 0, false, current, hooks, SteppingTicks));
  ui.messages.clear();
  EXPECT_TRUE(CompareDiskCommand(ui, *system, 0, current, SteppingTicks));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Disk and image formats are identical");
  EXPECT_EQ(ui.messages[0].caption, "Comparing");

  sim[0]->medium()->track({70, 0}).data[100] ^= 1;
  ui.messages.clear();
  ui.answers = {Answer::Ignore};
  EXPECT_FALSE(CompareDiskCommand(ui, *system, 0, current, SteppingTicks));
  ASSERT_EQ(ui.messages.size(), 1u) << "only the track's box";
  EXPECT_EQ(run.written, 1u);
}

}  // namespace
}  // namespace kvx::test
