#include "core/floppy/FloppyFixture.h"

#include "floppy/DriveContext.h"
#include "floppy/FormatFitness.h"

#include <algorithm>

namespace kvx::test {
namespace {

class DriveContextTest : public FloppyTest {
protected:
  void SetUp() override {
    Drives(4, 2);
    Insert(0, FormattedMedium(kRow144));
  }
  int Count(const std::string& op, std::uint8_t drive = 0) {
    return static_cast<int>(std::count_if(sim[drive]->calls.begin(), sim[drive]->calls.end(),
                                          [&](const SimulatedCall& c) { return c.op == op; }));
  }
  std::uint8_t track[18 * 512] = {};
};

TEST_F(DriveContextTest, RepeatsOnceForADiskChangeAndOtherwiseOnlyUnderAutoRetry) {
  struct Case {
    bool dos, autoRetry;
    DeviceStatus fault;
    int failures;  // how many calls fail
    int expectedCalls;
    DiskStatus expected;
  };
  using D = DeviceStatus;
  const Case cases[] = {
      {false, false, D::MediumChanged, 1, 2, 0},   {false, false, D::MediumChanged, 5, 2, 0x06},
      {false, false, D::CrcError, 1, 1, 0x10},     {false, true, D::CrcError, 1, 2, 0},
      {false, true, D::CrcError, 5, 2, 0x10},      {true, false, D::CrcError, 1, 1, 0x10},
      {true, true, D::CrcError, 1, 2, 0},          {true, false, D::MediumChanged, 1, 1, 2034},
      {false, false, D::Ok, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dos " << c.dos << " autoRetry " << c.autoRetry << " fault "
                                    << int(c.fault));
    settings.useIoCtlWorking = c.dos;
    settings.autoRetry = c.autoRetry;
    DriveContext context(*system);
    context.Open(0);
    sim[0]->calls.clear();
    if (c.failures) sim[0]->FailNext(c.fault, c.failures);
    DiskStatus status = 0xFFFF;
    EXPECT_EQ(context.ReadTrack(status, track, 18, {5, 1}), c.expected == 0);
    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(Count("read"), c.expectedCalls);
    sim[0]->FailNext(D::Ok, 0);
  }
}

TEST_F(DriveContextTest, BootSectorReadsFollowUseIoCtlReadBootAndAllOthersUseIoCtl) {
  struct Case {
    bool useIoCtl, readBoot;
    std::uint8_t count, cylinder, head;
    bool dos;
  };
  const Case cases[] = {
      {true, false, 1, 0, 0, false}, {false, true, 1, 0, 0, true}, {true, false, 1, 1, 0, true},
      {false, true, 1, 0, 1, false}, {false, true, 18, 0, 0, false}, {true, false, 18, 0, 0, true},
  };
  // The path shows in how a disk change is met: the Bios path repeats the
  // call at once, the device-control path reports DOS's error 34.
  auto viaDeviceControl = [&](auto call) {
    sim[0]->calls.clear();
    sim[0]->FailNext(DeviceStatus::MediumChanged);
    DiskStatus status = 0;
    call(status);
    const bool oneCall = sim[0]->calls.size() == 1;
    EXPECT_EQ(status, oneCall ? 2034u : 0u);
    return oneCall;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.count) << " sectors at " << int(c.cylinder) << "/" << int(c.head));
    settings.useIoCtlWorking = c.useIoCtl;
    settings.useIoCtlReadBootWorking = c.readBoot;
    DriveContext context(*system);
    context.Open(0);
    const TrackAddress at{c.cylinder, c.head};
    EXPECT_EQ(viaDeviceControl([&](DiskStatus& s) { context.ReadTrack(s, track, c.count, at); }), c.dos);
    // Writes and verifies ignore the boot-sector setting.
    EXPECT_EQ(viaDeviceControl([&](DiskStatus& s) { context.VerifyTrack(s, c.count, at); }), c.useIoCtl);
  }
}

TEST_F(DriveContextTest, DeviceResultsBecomeTheStatusesOfEachPath) {
  const std::pair<std::uint16_t, DiskStatus> table[] = {
      {19, 0x03}, {21, 0x80}, {23, 0x10}, {25, 0x02}, {27, 0x02}, {31, 0x20}, {29, 2029}, {34, 2034}, {0, 3000}};
  for (auto [error, expected] : table) EXPECT_EQ(StatusForDosError(error), expected) << error;

  struct Row {
    DeviceStatus device;
    DiskStatus bios, deviceControl;
  };
  using D = DeviceStatus;
  const Row rows[] = {{D::Ok, 0, 0},
                      {D::NoMedium, 0x80, 0x80},
                      {D::MediumChanged, 0x06, 2034},
                      {D::WriteProtected, 0x03, 0x03},
                      {D::NoAddressMark, 0x02, 0x02},
                      {D::SectorNotFound, 0x04, 0x02},
                      {D::CrcError, 0x10, 0x10},
                      {D::Overrun, 0x08, 0x20},
                      {D::SeekError, 0x40, 0x02},
                      {D::ControllerFailure, 0x20, 0x20},
                      {D::Timeout, 0x80, 0x80},
                      {D::NotSupported, 0x0C, 0x20},
                      {D::HostError, 0x20, 0x20}};
  for (const Row& row : rows) {
    EXPECT_EQ(StatusFor(row.device, CallPath::Bios), row.bios) << int(row.device);
    EXPECT_EQ(StatusFor(row.device, CallPath::DeviceControl), row.deviceControl) << int(row.device);
  }

  // A protected disk through the device-control write: error 19, status 03h.
  settings.useIoCtlWorking = true;
  sim[0]->medium()->writeProtected = true;
  DriveContext context(*system);
  context.Open(0);
  DiskStatus status;
  EXPECT_FALSE(context.WriteTrack(status, track, 18, {3, 0}));
  EXPECT_EQ(status, 0x03u);
}

TEST_F(DriveContextTest, FormatLaysAddressFieldsInInterleaveOrder) {
  EXPECT_EQ(InterleaveFor(*system, 0, 21), 2);
  EXPECT_EQ(InterleaveFor(*system, 0, 18), 1);
  EXPECT_EQ(InterleaveFor(*system, 1, 18), 2);
  EXPECT_EQ(InterleaveFor(*system, 1, 15), 1);

  Insert(1, std::make_shared<SimulatedMedium>());
  struct Case {
    std::uint8_t drive, sectors;
    std::vector<std::uint8_t> start;
  };
  const Case cases[] = {
      {0, 21, {1, 12, 2, 13, 3, 14}}, {0, 18, {1, 2, 3, 4, 5, 6}}, {1, 18, {1, 10, 2, 11, 3, 12}}};
  for (bool dos : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "dos " << dos << ", " << int(c.sectors) << " sectors");
      settings.useIoCtlWorking = dos;
      DriveContext context(*system);
      context.Open(c.drive);
      context.fitness = kFitStandard;
      sim[c.drive]->calls.clear();
      DiskStatus status;
      // 21 sectors are beyond a 1.2 MB drive; this test only looks at the order asked for.
      context.FormatTrack(status, c.sectors, {4, 1});
      const SimulatedCall& call = sim[c.drive]->calls.back();
      ASSERT_EQ(call.fields.size(), c.sectors);
      EXPECT_TRUE(std::equal(c.start.begin(), c.start.end(), call.fields.begin()));
      std::vector<std::uint8_t> sorted = call.fields;
      std::sort(sorted.begin(), sorted.end());
      for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], i + 1);
    }
  const auto order = SectorOrder(21, 2);
  EXPECT_EQ(order[18], 10);
  EXPECT_EQ(order[19], 21);
  EXPECT_EQ(order[20], 11);
}

TEST_F(DriveContextTest, TheFormatsOwnGapIsInForceDuringTheOperationAndGoneAfterIt) {
  for (bool dos : {false, true}) {
    settings.useIoCtlWorking = dos;
    {
      DriveContext context(*system);
      context.Open(0);
      DiskStatus status;
      ASSERT_TRUE(SetMediaType(context, status, BlockOf(kRow172)));  // non-standard: its own table
      sim[0]->calls.clear();
      EXPECT_TRUE(context.ReadTrack(status, track, 18, {1, 0}));
      EXPECT_TRUE(context.VerifyTrack(status, 18, {1, 0}));
      EXPECT_TRUE(context.FormatTrack(status, 18, {79, 1}));
      for (const SimulatedCall& call : sim[0]->calls) {
        ASSERT_TRUE(call.geometry.has_value()) << call.op;
        EXPECT_EQ(call.geometry->formatGap, SelectDdpt(4, 21)[kDdptFormatGap]);
        EXPECT_EQ(call.geometry->sectors, 21u);
      }
    }
    ExpectDrivesGivenBack();
  }
}

TEST_F(DriveContextTest, CloseGivesTheDriveItsOwnParametersBack) {
  settings.useIoCtlWorking = true;
  {
    DriveContext context(*system);
    context.Open(0);
    DiskStatus status;
    ASSERT_TRUE(SetMediaType(context, status, BlockOf(kRow172)));
    ASSERT_TRUE(sim[0]->geometry().has_value());
    EXPECT_EQ(sim[0]->geometry()->cylinders, 82u);
    EXPECT_EQ(sim[0]->geometry()->sectors, 21u);
  }
  EXPECT_EQ(sim[0]->releases, 1);
  ExpectDrivesGivenBack();

  // A drive that was never set up is given back all the same.
  {
    DriveContext context(*system);
    context.Open(1);
  }
  EXPECT_EQ(sim[1]->releases, 1);
  ExpectDrivesGivenBack();
}

TEST_F(DriveContextTest, TransfersLeaveTheDriveAsItWasExceptForWhatWasWritten) {
  settings.useIoCtlWorking = false;
  const auto before = *sim[0]->medium();
  {
    DriveContext context(*system);
    context.Open(0);
    std::uint8_t expected[18 * 512];
    DiskStatus status;
    ASSERT_TRUE(context.ReadTrack(status, expected, 18, {0, 0}));
    std::fill(std::begin(track), std::end(track), 0x5A);
    EXPECT_TRUE(context.WriteTrack(status, track, 18, {2, 0}));
    EXPECT_TRUE(context.CompareTrack(status, track, 18, {2, 0}));
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), before.track({0, 0}).data.begin()));
  }
  ExpectDrivesGivenBack();
  const SimulatedMedium& after = *sim[0]->medium();
  for (std::uint8_t c = 0; c < 80; ++c)
    for (std::uint8_t h = 0; h < 2; ++h) {
      EXPECT_EQ(after.track({c, h}).ids, before.track({c, h}).ids);
      if (c != 2 || h != 0) {
        EXPECT_EQ(after.track({c, h}).data, before.track({c, h}).data);
      }
    }
  EXPECT_TRUE(std::all_of(after.track({2, 0}).data.begin(), after.track({2, 0}).data.end(),
                          [](std::uint8_t b) { return b == 0x5A; }));
}

TEST_F(DriveContextTest, CompareAndEmptinessLookAtTheDisk) {
  DriveContext context(*system);
  context.Open(0);
  DiskStatus status;
  ASSERT_TRUE(context.ReadTrack(status, track, 18, {0, 0}));
  EXPECT_TRUE(context.CompareTrack(status, track, 18, {0, 0}));
  track[600] ^= 1;
  EXPECT_FALSE(context.CompareTrack(status, track, 18, {0, 0}));
  EXPECT_EQ(status, 0x100u);

  bool empty = false;
  EXPECT_TRUE(context.CheckDiskEmpty(status, empty));
  EXPECT_TRUE(empty);
  ImageStore image;
  MakeImage(image, kRow144, 1);
  std::vector<std::uint8_t> bytes = Bytes(image);
  for (std::uint8_t c = 0; c < 80; ++c)
    for (std::uint8_t h = 0; h < 2; ++h)
      ASSERT_TRUE(context.WriteTrack(status, bytes.data() + (c * 2 + h) * 18 * 512, 18, {c, h}));
  EXPECT_TRUE(context.CheckDiskEmpty(status, empty));
  EXPECT_FALSE(empty);

  Insert(0, std::make_shared<SimulatedMedium>());  // unformatted
  EXPECT_FALSE(context.CheckDiskEmpty(status, empty));
  EXPECT_EQ(status, 4u);
}

TEST_F(DriveContextTest, ReadBootSectorGivesTheParameterBlock) {
  DriveContext context(*system);
  context.Open(0);
  ParameterBlock block;
  DiskStatus status;
  ASSERT_TRUE(context.ReadBootSector(status, block));
  EXPECT_EQ(block.sectorsPerTrack(), 18);
  EXPECT_EQ(block.heads(), 2);
  EXPECT_EQ(block.totalSectors(), 2880);
  EXPECT_EQ(block.cylinders(), 80u);
  sim[0]->Insert(nullptr);
  EXPECT_FALSE(context.ReadBootSector(status, block));
  EXPECT_EQ(status, 0x80u);
}

TEST_F(DriveContextTest, AnEmptyBayAnswersAsADriveThatDoesNotAnswer) {
  Drives(4);
  DriveContext context(*system);
  context.Open(1);
  DiskStatus status = 0;
  EXPECT_FALSE(context.ReadTrack(status, track, 18, {0, 0}));
  EXPECT_EQ(status, 0x80u);
  EXPECT_EQ(context.Close(), "");
}

}  // namespace
}  // namespace kvx::test
