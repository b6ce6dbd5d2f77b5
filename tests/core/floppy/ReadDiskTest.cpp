#include "core/floppy/FloppyFixture.h"

#include "floppy/ReadDisk.h"
#include "image/BootSectorLayout.h"

#include <algorithm>

namespace kvx::test {
namespace {

class ReadDiskTest : public FloppyTest {
protected:
  void SetUp() override { Drives(4); }
  std::shared_ptr<SimulatedMedium> DiskOf(ImageStore& source, std::size_t row) { return DiskHolding(source, row); }
  bool Read(Tracks mode) { return ReadDisk(ui, *system, 0, mode, hook, image, SteppingTicks); }
  int TrackReads() {
    return static_cast<int>(std::count_if(sim[0]->calls.begin(), sim[0]->calls.end(),
                                          [](const SimulatedCall& c) { return c.op == "read" && c.count > 1; }));
  }

  ImageStore image{&ui};
  int hookCalls = 0;
  std::function<void()> hook = [this] { ++hookCalls; };
};

TEST_F(ReadDiskTest, ReadsEveryTrackIntoTheImage) {
  ImageStore source;
  MakeImage(source, kRow144, 3);
  Insert(0, DiskOf(source, kRow144));
  EXPECT_TRUE(Read(Tracks::All));
  EXPECT_EQ(Bytes(image), Bytes(source));
  EXPECT_TRUE(image.imagePresent);
  EXPECT_TRUE(image.fileSystemReady);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(TrackReads(), 160);

  ASSERT_EQ(ui.progress.size(), 1u);
  const ProgressRecord& p = ui.progress[0];
  EXPECT_EQ(p.request.kind, ProgressKind::Disk);
  EXPECT_EQ(p.request.caption, "Reading disk");
  EXPECT_EQ(p.request.colour.red, 255);
  EXPECT_EQ(p.request.colour.green, 255);
  EXPECT_EQ(p.request.colour.blue, 0);
  const std::vector<std::pair<ProgressLine, std::string>> lines = {{ProgressLine::Drive, "Drive A:"},
                                                                   {ProgressLine::Transfer, "Reading"}};
  EXPECT_EQ(p.lines, lines);
  EXPECT_FALSE(p.open);
  ASSERT_FALSE(p.values.empty());
  EXPECT_EQ(p.values.front(), (1 * 3 + 0) * 100 / (81 * 3)) << "before cylinder 0, head 0";
  EXPECT_TRUE(std::is_sorted(p.values.begin(), p.values.end()));
  EXPECT_EQ(ui.busyDepth, 0);
  EXPECT_EQ(ui.busyEntries, 1);
  using Call = UserInterface::EventCall;
  const std::vector<std::pair<SoundEvent, Call>> events = {{SoundEvent::ReadFlop, Call::Start},
                                                           {SoundEvent::ReadFlop, Call::Stop},
                                                           {SoundEvent::EndReadFlop, Call::Done}};
  EXPECT_EQ(ui.events, events);
  EXPECT_TRUE(ui.messages.empty());
  ExpectDrivesGivenBack();
}

TEST_F(ReadDiskTest, WithIgnoreReadOnlyTracksWithDataAreRead) {
  Insert(0, FormattedMedium(kRow144));
  EXPECT_TRUE(Read(Tracks::WithData));
  EXPECT_EQ(TrackReads(), 2) << "cylinder 0, both heads";
  EXPECT_EQ(image.imageSize, 1474560u);
  std::uint8_t byte = 0;
  image.ReadBytes(5 * 18 * 512 + 77, 1, &byte);
  EXPECT_EQ(byte, 0xF6);

  // A cluster that starts in one track and ends in the next: both are read.
  ImageStore source;
  ASSERT_TRUE(CreateEmptyImage(source, kRow720));  // 2-sector clusters, 9-sector tracks
  source.ParseBootSector();
  const std::uint32_t trackBytes = 9 * 512;
  // The first cluster that straddles a track boundary past the system area.
  std::uint16_t cluster = 2;
  while ((source.ClusterOffset(cluster) / trackBytes) == ((source.ClusterOffset(cluster) + 1023) / trackBytes) ||
         source.ClusterOffset(cluster) < 4 * trackBytes)
    ++cluster;
  source.SetFatEntry(cluster, kFatEndMark);
  source.WriteFat();
  Drives(3);
  Insert(0, DiskOf(source, kRow720));
  image.Clear();
  EXPECT_TRUE(Read(Tracks::WithData));
  const std::uint32_t firstTrack = source.ClusterOffset(cluster) / trackBytes;
  std::vector<std::uint32_t> read;
  for (const SimulatedCall& c : sim[0]->calls)
    if (c.op == "read" && c.count > 1) read.push_back(c.track.cylinder * 2u + c.track.head);
  EXPECT_NE(std::find(read.begin(), read.end(), firstTrack), read.end());
  EXPECT_NE(std::find(read.begin(), read.end(), firstTrack + 1), read.end());
  EXPECT_EQ(std::find(read.begin(), read.end(), firstTrack + 2), read.end());
}

TEST_F(ReadDiskTest, CancelLeavesAnEmptyImage) {
  ImageStore source;
  MakeImage(source, kRow144);
  Insert(0, DiskOf(source, kRow144));
  ui.cancelAtPump = 10;
  EXPECT_FALSE(Read(Tracks::All));
  EXPECT_FALSE(image.imagePresent);
  EXPECT_EQ(image.imageSize, 0u);
  EXPECT_EQ(hookCalls, 2) << "once when the list could be shown, once after the cancel";
  EXPECT_EQ(TrackReads(), 10);
  EXPECT_EQ(ui.events.back().first, SoundEvent::EndReadFlop);
  ExpectDrivesGivenBack();
}

TEST_F(ReadDiskTest, ErrorBoxAnswersRetryIgnoreAndAbort) {
  ImageStore source;
  MakeImage(source, kRow144);
  // Retry, then Ignore on a track that stays bad: the read goes on and keeps the size.
  Insert(0, DiskOf(source, kRow144));
  sim[0]->InjectFault({40, 1}, 7, DeviceStatus::CrcError);
  ui.answers = {Answer::Retry, Answer::Ignore};
  EXPECT_TRUE(Read(Tracks::All));
  EXPECT_EQ(image.imageSize, 1474560u);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "Disk error on track 40, head 1\nError in reading");
  using Call = UserInterface::EventCall;
  EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), std::make_pair(SoundEvent::ReadFlop, Call::Stop)), 3);

  // Abort stops the read: an empty image.
  image.Clear();
  ui.messages.clear();
  ui.answers = {Answer::Abort};
  EXPECT_FALSE(Read(Tracks::All));
  EXPECT_EQ(image.imageSize, 0u);
  EXPECT_EQ(ui.messages.size(), 1u);
  ExpectDrivesGivenBack();
}

TEST_F(ReadDiskTest, RefusesDisksItCannotRead) {
  // No floppy: asked until Cancel, nothing else shown.
  EXPECT_FALSE(Read(Tracks::All));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "There is no floppy in drive");
  EXPECT_TRUE(ui.progress.empty());

  // Unformatted: quiet.
  ui.messages.clear();
  Insert(0, std::make_shared<SimulatedMedium>());
  EXPECT_FALSE(Read(Tracks::All));
  EXPECT_TRUE(ui.messages.empty());

  // 1024-byte sectors.
  auto medium = FormattedMedium(kRow144);
  boot::Put16(medium->track({0, 0}).data.data(), boot::kBytesPerSector, 1024);
  Insert(0, medium);
  EXPECT_FALSE(Read(Tracks::All));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The current image format differs from the standard format for this disk drive");
  EXPECT_TRUE(ui.progress.empty());
  EXPECT_EQ(TrackReads(), 0);

  // A zeroed boot sector describes no format at all.
  ui.messages.clear();
  medium = FormattedMedium(kRow144);
  std::fill_n(medium->track({0, 0}).data.begin() + boot::kSectorsPerTrack, 4, 0);
  Insert(0, medium);
  EXPECT_FALSE(Read(Tracks::All));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The current image format is not supported by the disk drive");
  ExpectDrivesGivenBack();
}

TEST_F(ReadDiskTest, AnIncompleteLastCylinderIsLeftOut) {
  auto medium = FormattedMedium(kRow144);
  boot::Put16(medium->track({0, 0}).data.data(), boot::kTotalSectors16, 2880 - 20);
  Insert(0, medium);
  EXPECT_TRUE(Read(Tracks::All));
  EXPECT_EQ(image.imageSize, 79u * 2 * 18 * 512);
}

}  // namespace
}  // namespace kvx::test
