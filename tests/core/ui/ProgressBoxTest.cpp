#include "shell/TextIds.h"
#include "support/ScriptedUserInterface.h"
#include "ui/ProgressBox.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

struct FakeClock {
  std::uint32_t now = 5000;
  TickSource source() {
    return [this] { return now; };
  }
};

TEST(ProgressBox, ReportsAreThrottledUnlessForced) {
  test::ScriptedUserInterface ui;
  FakeClock clock;
  {
    ProgressBox box(ui, {ProgressKind::File, "Saving image file", {255, 128, 0}, ""}, clock.source());
    EXPECT_FALSE(box.Report(0, true)) << "0 is already shown";
    EXPECT_TRUE(box.Report(10, false));
    clock.now += 50;
    EXPECT_FALSE(box.Report(20, false)) << "within 100 ms";
    EXPECT_TRUE(box.Report(20, true));
    EXPECT_FALSE(box.Report(20, true)) << "the same value is never shown twice";
    clock.now += 100;
    EXPECT_TRUE(box.Report(30, false));
  }
  ASSERT_EQ(ui.progress.size(), 1u);
  EXPECT_EQ(ui.progress[0].values, (std::vector<std::uint32_t>{10, 20, 30}));
  EXPECT_FALSE(ui.progress[0].open);
}

TEST(ProgressBox, ACaptionByNumberIsLoadedForAFrontEndThatShowsProgress) {
  test::ScriptedUserInterface ui;
  {
    ProgressBox box(ui, ProgressKind::File, kTxtSavingImageFile, {255, 128, 0}, "/tmp/DISK1.IMA");
    box.Report(40, true);
  }
  ASSERT_EQ(ui.progress.size(), 1u);
  EXPECT_EQ(ui.progress[0].request.kind, ProgressKind::File);
  EXPECT_EQ(ui.progress[0].request.caption, "Saving image file");
  EXPECT_EQ(ui.progress[0].request.colour.green, 128);
  // Host paths keep their case.
  EXPECT_EQ(ui.progress[0].fileTexts, std::vector<std::string>{"/tmp/DISK1.IMA"});
  EXPECT_EQ(ui.progress[0].values, std::vector<std::uint32_t>{40});
}

TEST(ProgressBox, AFrontEndThatShowsNoProgressIsNotAskedToOpenIt) {
  test::ScriptedUserInterface ui;
  ui.showsProgress = false;
  ProgressBox box(ui, ProgressKind::Disk, kTxtReadingDisk, {0, 0, 128}, "x");
  EXPECT_TRUE(box.Report(50, true)) << "reports go on as before";
  box.SetFileText("y");
  box.SetLine(ProgressLine::Drive, "Drive A:");
  EXPECT_TRUE(ui.progress.empty());
}

TEST(ProgressBox, ThrottleSurvivesTheTickCounterWrapping) {
  test::ScriptedUserInterface ui;
  FakeClock clock;
  clock.now = 0xFFFFFFF0u;
  ProgressBox box(ui, {}, clock.source());
  EXPECT_TRUE(box.Report(1, false));
  clock.now = 0x10;  // 32 ms later
  EXPECT_FALSE(box.Report(2, false));
  clock.now = 0x60;  // 112 ms later
  EXPECT_TRUE(box.Report(2, false));
}

TEST(ProgressBox, FileTextIsShortenedAndShownAsGiven) {
  test::ScriptedUserInterface ui;
  ProgressBox box(ui, {ProgressKind::File, "", {}, "/Home/User/Images/Archive/DISK0001.IMA"});
  ASSERT_EQ(ui.progress[0].fileTexts.size(), 1u);
  const std::string shown = ui.progress[0].fileTexts[0];
  EXPECT_EQ(shown.size(), 29u);
  EXPECT_EQ(shown, "/...ages/Archive/DISK0001.IMA") << "host paths keep their case";
}

}  // namespace
}  // namespace kvx
