#include "core/floppy/FloppyFixture.h"

#include "floppy/DiskErrors.h"
#include "floppy/DriveContext.h"

namespace kvx::test {
namespace {

TEST(DiskErrorText, MessagesAndButtonsPerStatus) {
  struct Case {
    DiskStatus status;
    std::uint8_t cylinder, head;
    const char* text;
    Buttons buttons;
  };
  const Case cases[] = {
      {0x10, 12, 1, "Disk error on track 12, head 1\nError in reading", Buttons::AbortRetryIgnore},
      {0x03, 5, 0, "Diskette is write-protected", Buttons::RetryCancel},
      {0x80, 0, 0, "There is no floppy in drive", Buttons::RetryCancel},
      {0x0C, 3, 0, "Disk error n° 12 on track 3, head 0", Buttons::AbortRetryIgnore},
      {2029, 0, 0, "Disk error n° 2029 on track 0, head 0", Buttons::AbortRetryIgnore},
      {0x01, 1, 1, "Disk error on track 1, head 1\nInternal error 1\n", Buttons::AbortRetryIgnore},
      {0x100, 79, 1, "Disk error on track 79, head 1\nFloppies do not match", Buttons::AbortRetryIgnore},
      {0x06, 2, 0, "Disk error on track 2, head 0\nIllegal disk change", Buttons::AbortRetryIgnore},
      {0x40, 2, 0, "Disk error on track 2, head 0\nTrack not found", Buttons::AbortRetryIgnore},
  };
  for (const Case& c : cases) {
    const DiskErrorMessage m = DiskErrorText(c.status, {c.cylinder, c.head});
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.buttons, c.buttons) << c.text;
    EXPECT_EQ(m.icon, Icon::Error);
  }
  // The status text is cut to the room left.
  EXPECT_EQ(DiskErrorText(0x10, {12, 1}, 35).text, "Disk error on track 12, head 1\nErro");
}

TEST(DiskErrorBox, PausesTheRunningSoundAndCountsCancelAsAbort) {
  ScriptedUserInterface ui;
  ui.answers = {Answer::Cancel, Answer::Retry, Answer::Ignore};
  EXPECT_EQ(DiskErrorBox(ui, 0, {1, 0}, 0x03, SoundEvent::WriteFlop), Answer::Abort);
  EXPECT_EQ(DiskErrorBox(ui, 0, {1, 0}, 0x10, SoundEvent::WriteFlop), Answer::Retry);
  EXPECT_EQ(DiskErrorBox(ui, 0, {1, 0}, 0x10, std::nullopt), Answer::Ignore);
  EXPECT_EQ(ui.beeps, 3);
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[0].caption, "");
  using Call = UserInterface::EventCall;
  const std::vector<std::pair<SoundEvent, Call>> expected = {{SoundEvent::WriteFlop, Call::Stop},
                                                             {SoundEvent::WriteFlop, Call::Start},
                                                             {SoundEvent::WriteFlop, Call::Stop},
                                                             {SoundEvent::WriteFlop, Call::Start}};
  EXPECT_EQ(ui.events, expected);
}

class ReadBootSectorAskingTest : public FloppyTest {};

TEST_F(ReadBootSectorAskingTest, AsksForAFloppyUntilRetryFindsOne) {
  Drives(4);
  Insert(0, FormattedMedium(kRow144));
  DriveContext context(*system);
  context.Open(0);
  ParameterBlock block;
  DiskStatus status;

  sim[0]->FailNext(DeviceStatus::NoMedium, 2);
  ui.answers = {Answer::Retry, Answer::Retry};
  EXPECT_TRUE(ReadBootSectorAsking(ui, block, context, status));
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "There is no floppy in drive");
  EXPECT_EQ(ui.messages[0].buttons, Buttons::RetryCancel);

  ui.messages.clear();
  sim[0]->FailNext(DeviceStatus::NoMedium, 1);
  ui.answers = {Answer::Cancel};
  EXPECT_FALSE(ReadBootSectorAsking(ui, block, context, status));
  EXPECT_EQ(status, 0x80u);
  EXPECT_EQ(ui.messages.size(), 1u);

  // Any other failure ends quietly.
  ui.messages.clear();
  Insert(0, std::make_shared<SimulatedMedium>());
  EXPECT_FALSE(ReadBootSectorAsking(ui, block, context, status));
  EXPECT_EQ(status, 0x02u);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace kvx::test
