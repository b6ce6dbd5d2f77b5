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
    std::uint8_t fault;
    int failures;  // how many calls fail
    int expectedCalls;
    DiskStatus expected;
  };
  const Case cases[] = {
      {false, false, 0x06, 1, 2, 0},     {false, false, 0x06, 5, 2, 0x06}, {false, false, 0x10, 1, 1, 0x10},
      {false, true, 0x10, 1, 2, 0},      {false, true, 0x10, 5, 2, 0x10},  {true, false, 0x10, 1, 1, 0x10},
      {true, true, 0x10, 1, 2, 0},       {true, false, 0x06, 1, 1, 2034},  {false, false, 0x00, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dos " << c.dos << " autoRetry " << c.autoRetry << " fault " << int(c.fault));
    settings.useIoCtlWorking = c.dos;
    settings.autoRetry = c.autoRetry;
    DriveContext context(*system);
    context.Open(0);
    sim[0]->calls.clear();
    if (c.failures) sim[0]->FailNext(c.fault, c.failures);
    DiskStatus status = 0xFFFF;
    EXPECT_EQ(context.ReadTrack(status, track, 18, 5, 1), c.expected == 0);
    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(Count("read"), c.expectedCalls);
    sim[0]->FailNext(0, 0);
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
  for (const Case& c : cases) {
    settings.useIoCtlWorking = c.useIoCtl;
    settings.useIoCtlReadBootWorking = c.readBoot;
    DriveContext context(*system);
    context.Open(0);
    sim[0]->calls.clear();
    DiskStatus status;
    EXPECT_TRUE(context.ReadTrack(status, track, c.count, c.cylinder, c.head));
    ASSERT_EQ(sim[0]->calls.size(), 1u);
    EXPECT_EQ(sim[0]->calls[0].dos, c.dos) << int(c.count) << " sectors at " << int(c.cylinder) << "/" << int(c.head);
    // Writes and verifies ignore the boot-sector setting.
    sim[0]->calls.clear();
    EXPECT_TRUE(context.VerifyTrack(status, track, c.count, c.cylinder, c.head));
    EXPECT_EQ(sim[0]->calls.at(0).dos, c.useIoCtl);
  }
}

TEST_F(DriveContextTest, DosExtendedErrorsBecomeBiosStatuses) {
  const std::pair<std::uint16_t, DiskStatus> table[] = {
      {19, 0x03}, {21, 0x80}, {23, 0x10}, {25, 0x02}, {27, 0x02}, {31, 0x20}, {29, 2029}, {34, 2034}, {0, 3000}};
  for (auto [error, expected] : table) EXPECT_EQ(StatusForDosError(error), expected) << error;

  // A protected disk through the DOS write: error 19, status 03h.
  settings.useIoCtlWorking = true;
  sim[0]->medium()->writeProtected = true;
  DriveContext context(*system);
  context.Open(0);
  DiskStatus status;
  EXPECT_FALSE(context.WriteTrack(status, track, 18, 3, 0));
  EXPECT_EQ(status, 0x03u);
}

TEST_F(DriveContextTest, BiosFormatLaysAddressFieldsInInterleaveOrder) {
  EXPECT_EQ(InterleaveFor(*system, 0, 21), 2);
  EXPECT_EQ(InterleaveFor(*system, 0, 18), 1);
  EXPECT_EQ(InterleaveFor(*system, 1, 18), 2);
  EXPECT_EQ(InterleaveFor(*system, 1, 15), 1);

  settings.useIoCtlWorking = false;
  Insert(1, std::make_shared<SimulatedMedium>());
  struct Case {
    std::uint8_t drive, sectors;
    std::vector<std::uint8_t> start;
  };
  const Case cases[] = {
      {0, 21, {1, 12, 2, 13, 3, 14}}, {0, 18, {1, 2, 3, 4, 5, 6}}, {1, 18, {1, 10, 2, 11, 3, 12}}};
  for (const Case& c : cases) {
    DriveContext context(*system);
    context.Open(c.drive);
    context.fitness = 1;
    sim[c.drive]->calls.clear();
    DiskStatus status;
    // 21 sectors are beyond a 1.2 MB drive; this test only looks at the order asked for.
    context.FormatTrack(status, c.sectors, 4, 1);
    const SimulatedCall& call = sim[c.drive]->calls.back();
    ASSERT_EQ(call.fields.size(), c.sectors);
    EXPECT_TRUE(std::equal(c.start.begin(), c.start.end(), call.fields.begin())) << int(c.sectors);
    std::vector<std::uint8_t> sorted = call.fields;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], i + 1);
  }
  const auto order = SectorOrder(21, 2);
  EXPECT_EQ(order[18], 10);
  EXPECT_EQ(order[19], 21);
  EXPECT_EQ(order[20], 11);
}

TEST_F(DriveContextTest, TableIsInForceDuringEachCallAndGoneAfterIt) {
  for (bool dos : {false, true}) {
    settings.useIoCtlWorking = dos;
    {
      DriveContext context(*system);
      context.Open(0);
      const Ddpt table = SelectDdpt(4, 21);
      context.LoadTable(table);
      sim[0]->calls.clear();
      DiskStatus status;
      EXPECT_TRUE(context.ReadTrack(status, track, 18, 1, 0));
      EXPECT_TRUE(context.VerifyTrack(status, track, 18, 1, 0));
      context.fitness = 1;
      EXPECT_TRUE(context.FormatTrack(status, 18, 79, 1));
      for (const SimulatedCall& call : sim[0]->calls) {
        ASSERT_TRUE(call.table.has_value()) << call.op;
        EXPECT_EQ(*call.table, table);
      }
      EXPECT_EQ(bay->memory().vector1E, RealModeMemory::kBiosTable) << "restored right after each call";
    }
    ExpectMachineRestored();
  }
}

TEST_F(DriveContextTest, CloseGivesTheDriveItsOwnParametersBack) {
  settings.useIoCtlWorking = true;
  const auto before = sim[0]->deviceParams();
  {
    DriveContext context(*system);
    context.Open(0);
    ImageStore image;
    ASSERT_TRUE(CreateEmptyImage(image, kRow172));
    ParameterBlock block;
    image.ReadBytes(boot::kBytesPerSector, ParameterBlock::kBytes, block.bytes.data());
    DiskStatus status;
    ASSERT_TRUE(SetMediaType(context, status, block));
    EXPECT_NE(sim[0]->deviceParams(), before);
  }
  EXPECT_EQ(sim[0]->deviceParams(), before);
  EXPECT_EQ(sim[0]->calls.back().op, "params");
  EXPECT_EQ(sim[0]->calls.back().count, 4) << "special byte 4: the drive's default parameters";
  EXPECT_EQ(sim[0]->releases, 1);
  ExpectMachineRestored();
}

TEST_F(DriveContextTest, WithoutConventionalMemoryCallsUseTheCallersBuffer) {
  settings.useIoCtlWorking = false;
  DriveContext context(*system);
  context.Open(0);
  std::uint8_t expected[18 * 512];
  DiskStatus status;
  ASSERT_TRUE(context.ReadTrack(status, expected, 18, 0, 0));
  bay->memory().failAllocations = 100;
  std::fill(std::begin(track), std::end(track), 0);
  EXPECT_TRUE(context.ReadTrack(status, track, 18, 0, 0));
  EXPECT_TRUE(std::equal(std::begin(track), std::end(track), expected));
  EXPECT_TRUE(context.WriteTrack(status, track, 18, 2, 0));
  EXPECT_TRUE(context.CompareTrack(status, track, 18, 2, 0));
  bay->memory().failAllocations = 0;
}

TEST_F(DriveContextTest, CompareAndEmptinessLookAtTheDisk) {
  DriveContext context(*system);
  context.Open(0);
  DiskStatus status;
  ASSERT_TRUE(context.ReadTrack(status, track, 18, 0, 0));
  EXPECT_TRUE(context.CompareTrack(status, track, 18, 0, 0));
  track[600] ^= 1;
  EXPECT_FALSE(context.CompareTrack(status, track, 18, 0, 0));
  EXPECT_EQ(status, 0x100u);

  bool empty = false;
  EXPECT_TRUE(context.CheckDiskEmpty(status, empty));
  EXPECT_TRUE(empty);
  ImageStore image;
  MakeImage(image, kRow144, 1);
  std::vector<std::uint8_t> bytes = Bytes(image);
  for (std::uint8_t c = 0; c < 80; ++c)
    for (std::uint8_t h = 0; h < 2; ++h)
      ASSERT_TRUE(context.WriteTrack(status, bytes.data() + (c * 2 + h) * 18 * 512, 18, c, h));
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

}  // namespace
}  // namespace kvx::test
