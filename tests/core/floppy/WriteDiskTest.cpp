#include "core/floppy/FloppyFixture.h"

#include "floppy/ReadDisk.h"
#include "floppy/WriteDisk.h"
#include "image/BootSectorLayout.h"

#include <algorithm>

namespace kvx::test {
namespace {

class WriteDiskTest : public FloppyTest {
protected:
  void SetUp() override { Drives(4, 4); }
  bool Write(WriteDiskRequest request) { return WriteDisk(ui, *system, request, image, SteppingTicks); }
  static WriteDiskRequest Plain(std::uint8_t drive = 0) {
    WriteDiskRequest r;
    r.drive = drive;
    return r;
  }
  static WriteDiskRequest Formatting(std::uint8_t drive = 0) {
    WriteDiskRequest r = Plain(drive);
    r.format = true;
    return r;
  }
  static WriteDiskRequest Comparing(bool* identical, Tracks checkMode = Tracks::All) {
    WriteDiskRequest r;
    r.writeMode = Tracks::None;
    r.checkMode = checkMode;
    r.diskCheck = false;
    r.identical = identical;
    return r;
  }
  int Calls(const std::string& op, std::uint8_t drive = 0) {
    return static_cast<int>(std::count_if(sim[drive]->calls.begin(), sim[drive]->calls.end(),
                                          [&](const SimulatedCall& c) { return c.op == op && c.count > 1; }));
  }
  std::vector<std::uint8_t> DiskBytes(std::uint8_t drive, std::size_t row) {
    std::vector<std::uint8_t> out;
    const FormatRow& r = FormatTable[row];
    EXPECT_TRUE(sim[drive]->medium()->ReadAll(r.cylinders, r.heads, r.sectorsPerTrack, out));
    return out;
  }
  const std::string& Caption() { return ui.progress.at(0).request.caption; }
  bool HasLine(ProgressLine line) {
    const auto& lines = ui.progress.at(0).lines;
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.first == line; });
  }

  ImageStore image{&ui};
};

TEST_F(WriteDiskTest, ReadFormatAndWriteThenCompareGivesTwoEqualDisks) {
  ImageStore source;
  MakeImage(source, kRow144, 4);
  Insert(0, DiskHolding(source, kRow144));
  Insert(1, std::make_shared<SimulatedMedium>());

  ASSERT_TRUE(ReadDisk(ui, *system, 0, Tracks::All, nullptr, image, SteppingTicks));
  ASSERT_TRUE(Write(Formatting(1)));
  bool identical = false;
  WriteDiskRequest compare = Comparing(&identical);
  compare.drive = 1;
  EXPECT_TRUE(Write(compare));
  EXPECT_TRUE(identical);
  EXPECT_EQ(DiskBytes(1, kRow144), DiskBytes(0, kRow144));
  EXPECT_EQ(DiskBytes(1, kRow144), Bytes(source));
  for (const SimulatedCall& c : sim[1]->calls) {
    if (c.op == "format") {
      EXPECT_EQ(c.status, DeviceStatus::Ok) << int(c.track.cylinder);
    }
  }
  EXPECT_EQ(Calls("format", 1), 160);
  EXPECT_TRUE(ui.messages.empty());
  ExpectDrivesGivenBack();
  EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(WriteDiskTest, ProgressAndNotificationsPerKind) {
  MakeImage(image, kRow144);
  struct Case {
    bool format;
    Tracks writeMode, checkMode;
    const char* caption;
    bool formatLine, transferLine, verifyLine;
    SoundEvent running, done;
  };
  const Case cases[] = {
      {false, Tracks::All, Tracks::All, "Writing disk", false, true, true, SoundEvent::WriteFlop,
       SoundEvent::EndWriteFlop},
      {false, Tracks::WithData, Tracks::None, "Writing disk", false, true, false, SoundEvent::WriteFlop,
       SoundEvent::EndWriteFlop},
      {true, Tracks::All, Tracks::All, "Formatting and writing disk", true, true, true, SoundEvent::WriteFlop,
       SoundEvent::EndWriteFlop},
      {false, Tracks::None, Tracks::All, "Comparing", false, false, true, SoundEvent::ReadFlop,
       SoundEvent::EndReadFlop},
  };
  for (const Case& c : cases) {
    Insert(0, DiskHolding(image, kRow144));
    ui.progress.clear();
    ui.events.clear();
    WriteDiskRequest r = c.format ? Formatting() : Plain();
    r.writeMode = c.writeMode;
    r.checkMode = c.checkMode;
    r.diskCheck = false;
    Write(r);
    EXPECT_EQ(Caption(), c.caption);
    EXPECT_EQ(ui.progress[0].request.colour.green, 0);
    EXPECT_EQ(HasLine(ProgressLine::Format), c.formatLine) << c.caption;
    EXPECT_EQ(HasLine(ProgressLine::Transfer), c.transferLine) << c.caption;
    EXPECT_EQ(HasLine(ProgressLine::Verify), c.verifyLine) << c.caption;
    using Call = UserInterface::EventCall;
    const std::vector<std::pair<SoundEvent, Call>> events = {
        {c.running, Call::Start}, {c.running, Call::Stop}, {c.done, Call::Done}};
    EXPECT_EQ(ui.events, events);
  }
}

TEST_F(WriteDiskTest, AnUnreadableDiskIsFormattedFirst) {
  MakeImage(image, kRow144);
  Insert(0, std::make_shared<SimulatedMedium>());
  EXPECT_TRUE(Write(Plain()));
  EXPECT_EQ(Caption(), "Formatting and writing disk");
  EXPECT_TRUE(HasLine(ProgressLine::Format));
  EXPECT_EQ(Calls("format"), 160);
  EXPECT_EQ(DiskBytes(0, kRow144), Bytes(image));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WriteDiskTest, FormatMismatchesAndUnsuitableImagesAreRefused) {
  struct Case {
    std::size_t imageRow, diskRow;
    bool onlyStd;
    const char* message;  // nullptr: written without a message
  };
  const Case cases[] = {
      {kRow720, kRow720, true, nullptr},
      {kRow720, kRow144, true, "Disk and image formats do not match"},
      {kRow144, kRow720, true, "Disk and image formats do not match"},
      {kRow172, kRow144, true, "The current image format differs from the standard format for this disk drive"},
      {kRow172, kRow172, false, nullptr},
      {kRow288, kRow144, true, "The current image format is not supported by the disk drive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "image row " << c.imageRow << " on disk row " << c.diskRow);
    settings.onlyStdFmt = c.onlyStd;
    image.Clear();
    ASSERT_TRUE(CreateEmptyImage(image, c.imageRow));
    Insert(0, FormattedMedium(c.diskRow));
    const std::vector<std::uint8_t> before = DiskBytes(0, c.diskRow);
    ui.messages.clear();
    EXPECT_EQ(Write(Plain()), c.message == nullptr);
    if (c.message) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, c.message);
      EXPECT_EQ(Calls("write"), 0);
      EXPECT_EQ(DiskBytes(0, c.diskRow), before);
    } else {
      EXPECT_TRUE(ui.messages.empty());
    }
    ExpectDrivesGivenBack();
  }
}

TEST_F(WriteDiskTest, ANonEmptyDiskNeedsConsent) {
  MakeImage(image, kRow144);
  ImageStore other;
  MakeImage(other, kRow144, 1);
  auto disk = DiskHolding(other, kRow144);
  for (Answer answer : {Answer::No, Answer::Yes}) {
    Insert(0, disk);
    ui.messages.clear();
    ui.answers = {answer};
    EXPECT_EQ(Write(Plain()), answer == Answer::Yes);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, "Disk is not empty. Do you want to continue?");
    EXPECT_EQ(ui.messages[0].caption, "Confirm operation");
    EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(ui.messages[0].kind, test::Asked::WriteOverDisk);
    EXPECT_EQ(Calls("write"), answer == Answer::Yes ? 160 : 0);
  }
  // Without the disk check nobody is asked.
  Insert(0, FormattedMedium(kRow144));
  ui.messages.clear();
  WriteDiskRequest r = Plain();
  r.diskCheck = false;
  EXPECT_TRUE(Write(r));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WriteDiskTest, UsedTracksOfTheFirstTwoCylindersAreAlwaysChecked) {
  MakeImage(image, kRow144);
  Insert(0, FormattedMedium(kRow144));
  WriteDiskRequest r = Plain();
  r.writeMode = Tracks::WithData;
  r.checkMode = Tracks::None;
  r.diskCheck = false;
  EXPECT_TRUE(Write(r));
  std::vector<int> verified, written;
  for (const SimulatedCall& c : sim[0]->calls) {
    if (c.op == "verify") verified.push_back(c.track.cylinder * 2 + c.track.head);
    if (c.op == "write") written.push_back(c.track.cylinder * 2 + c.track.head);
  }
  EXPECT_EQ(written, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(verified, (std::vector<int>{0, 1, 2}));

  // Format with the disk check off never reads the disk before formatting it.
  Insert(0, std::make_shared<SimulatedMedium>());
  r = Formatting();
  r.diskCheck = false;
  EXPECT_TRUE(Write(r));
  EXPECT_EQ(sim[0]->calls.at(0).op, "geometry");
  const auto firstFormat = std::find_if(sim[0]->calls.begin(), sim[0]->calls.end(),
                                        [](const SimulatedCall& c) { return c.op == "format"; });
  EXPECT_TRUE(std::none_of(sim[0]->calls.begin(), firstFormat, [](const SimulatedCall& c) { return c.op == "read"; }));
}

TEST_F(WriteDiskTest, CompareReportsEachDifferingTrack) {
  MakeImage(image, kRow144);
  auto disk = DiskHolding(image, kRow144);
  disk->track({30, 1}).data[5 * 512 + 3] ^= 0x40;
  Insert(0, disk);
  bool identical = false;
  ui.answers = {Answer::Ignore};
  EXPECT_TRUE(Write(Comparing(&identical)));
  EXPECT_FALSE(identical);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Disk error on track 30, head 1\nFloppies do not match");
  EXPECT_EQ(Calls("write"), 0);

  // With IgnoreRead only tracks with data are compared: the difference is not seen.
  Insert(0, disk);
  ui.messages.clear();
  EXPECT_TRUE(Write(Comparing(&identical, Tracks::WithData)));
  EXPECT_TRUE(identical);
  EXPECT_EQ(Calls("read"), 3);
}

TEST_F(WriteDiskTest, WriteProtectionOffersRetryAndCancel) {
  MakeImage(image, kRow144);
  auto disk = FormattedMedium(kRow144);
  disk->writeProtected = true;
  Insert(0, disk);
  ui.answers = {Answer::Retry, Answer::Cancel};
  WriteDiskRequest r = Plain();
  r.diskCheck = false;
  EXPECT_FALSE(Write(r));
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "Diskette is write-protected");
  EXPECT_EQ(ui.messages[0].buttons, Buttons::RetryCancel);
  EXPECT_EQ(Calls("write"), 2);
  ExpectDrivesGivenBack();

  // No floppy: the question, Cancel, nothing written.
  sim[0]->Insert(nullptr);
  ui.messages.clear();
  EXPECT_FALSE(Write(Plain()));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "There is no floppy in drive");
  EXPECT_TRUE(ui.progress.size() == 1u);
}

TEST_F(WriteDiskTest, ImagesItCannotWriteAreRefusedQuietly) {
  EXPECT_FALSE(Write(Plain())) << "no image";
  MakeImage(image, kRow144);
  std::uint8_t word[2] = {0, 4};  // 1024-byte sectors
  image.WriteBytes(boot::kBytesPerSector, 2, word);
  EXPECT_FALSE(Write(Plain()));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ui.progress.empty());
}

}  // namespace
}  // namespace kvx::test
