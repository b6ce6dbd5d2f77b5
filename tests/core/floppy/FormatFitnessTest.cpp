#include "core/floppy/FloppyFixture.h"

#include "floppy/DriveContext.h"
#include "floppy/FormatFitness.h"

namespace kvx::test {
namespace {

class FormatFitnessTest : public FloppyTest {};

TEST_F(FormatFitnessTest, FitnessByDriveType) {
  struct Case {
    std::uint8_t type;
    std::uint32_t cylinders, sectors, heads;
    std::uint16_t fit;
  };
  const Case cases[] = {
      {0, 80, 18, 2, 0},  {1, 40, 9, 2, 2},   {1, 42, 9, 2, 1},  {1, 45, 9, 2, 0},  {1, 40, 11, 2, 0},
      {2, 80, 15, 2, 2},  {2, 40, 9, 2, 2},   {2, 80, 9, 2, 1},  {2, 80, 18, 2, 1}, {2, 80, 19, 2, 0},
      {3, 80, 9, 2, 2},   {3, 82, 10, 2, 1},  {3, 82, 21, 2, 0}, {3, 80, 18, 2, 0}, {4, 80, 18, 2, 2},
      {4, 80, 9, 2, 2},   {4, 82, 21, 2, 1},  {4, 80, 22, 2, 0}, {4, 40, 9, 1, 1},  {5, 80, 36, 2, 2},
      {5, 80, 18, 2, 2},  {5, 80, 21, 2, 1},  {5, 80, 30, 2, 0}, {4, 80, 0, 2, 0},  {4, 0, 18, 2, 0},
      {4, 80, 18, 3, 0},
  };
  for (const Case& c : cases) {
    Drives(c.type == 0 ? 4 : c.type);
    if (c.type == 0) system->types[0] = 0;
    EXPECT_EQ(ClassifyFormat(*system, 0, c.cylinders, c.sectors, c.heads), c.fit)
        << "type " << int(c.type) << ": " << c.cylinders << " x " << c.sectors << " x " << c.heads;
  }
  Drives(4);
  EXPECT_EQ(ClassifyImageFormat(*system, 0, BlockOf(kRow172)), kFitNonStandard);
  EXPECT_EQ(ClassifyImageFormat(*system, 7, BlockOf(kRow144)), kFitUnsupported) << "no drive 7";
}

TEST_F(FormatFitnessTest, ParameterTablePerSectorCount) {
  struct Case {
    std::uint16_t type;
    unsigned sectors;
    std::uint8_t last, gap;
  };
  const Case cases[] = {{4, 8, 0x08, 0x58},  {4, 9, 0x09, 0x50},  {4, 10, 0x0A, 0x2E}, {4, 11, 0x0B, 0x02},
                        {2, 15, 0x0F, 0x54}, {4, 17, 0x14, 0x2A}, {4, 20, 0x14, 0x2A}, {4, 18, 0x12, 0x6C},
                        {5, 18, 0x12, 0x6C}, {2, 18, 0x12, 0x02}, {4, 21, 0x15, 0x0C}, {5, 36, 0x16, 0x01}};
  for (const Case& c : cases) {
    const Ddpt table = SelectDdpt(c.type, c.sectors);
    EXPECT_EQ(table[4], c.last) << c.sectors;
    EXPECT_EQ(table[7], c.gap) << c.sectors;
  }
  EXPECT_EQ(SelectDdpt(4, 9), (Ddpt{0xDF, 0x02, 0x25, 0x02, 0x09, 0x02, 0xFF, 0x50, 0xF6, 0x0F, 0x08}));
}

TEST_F(FormatFitnessTest, MediaSetupGivesTheFormatsGeometryAndItsOwnGapWhenNeeded) {
  struct Case {
    std::uint8_t type;
    std::size_t row;
    bool changeAlways;
    unsigned cylinders, sectors;
    DataRate rate;
    bool table;
  };
  using R = DataRate;
  const Case cases[] = {
      {5, kRow288, false, 80, 36, R::Mbps1, false},   {4, kRow144, false, 80, 18, R::Kbps500, false},
      {4, kRow144, true, 80, 18, R::Kbps500, true},   {4, kRow172, false, 82, 21, R::Kbps500, true},
      {2, kRow360, false, 40, 9, R::Kbps300, false},  {2, kRow12, false, 80, 15, R::Kbps500, false},
      {4, 8, false, 82, 10, R::Kbps250, true},        {1, kRow360, false, 40, 9, R::Kbps250, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " row " << c.row);
    for (bool dos : {false, true}) {
      settings.useIoCtlWorking = dos;
      settings.changeAlwaysDdpt = c.changeAlways;
      Drives(c.type);
      Insert(0, FormattedMedium(c.row));
      {
        DriveContext context(*system);
        context.Open(0);
        DiskStatus status = 1;
        ASSERT_TRUE(SetMediaType(context, status, BlockOf(c.row)));
        EXPECT_EQ(status, 0u);
        const SimulatedCall& call = sim[0]->calls.back();
        EXPECT_EQ(call.op, "geometry");
        ASSERT_TRUE(call.geometry.has_value());
        EXPECT_EQ(call.geometry->cylinders, c.cylinders);
        EXPECT_EQ(call.geometry->heads, 2u);
        EXPECT_EQ(call.geometry->sectors, c.sectors);
        EXPECT_EQ(call.geometry->rate, c.rate);
        EXPECT_EQ(call.geometry->formatGap, c.table ? SelectDdpt(c.type, c.sectors)[kDdptFormatGap] : 0);
      }
      ExpectDrivesGivenBack();
    }
  }
  // A geometry the drive cannot take fails with the drive's status.
  settings.useIoCtlWorking = false;
  Drives(3);
  DriveContext context(*system);
  context.Open(0);
  DiskStatus status = 0;
  EXPECT_FALSE(SetMediaType(context, status, BlockOf(kRow144)));
  EXPECT_EQ(status, 0x0Cu);
}

TEST_F(FormatFitnessTest, MediaSetupDescribesTheWholeTrack) {
  settings.useIoCtlWorking = true;
  Drives(5);
  Insert(0, std::make_shared<SimulatedMedium>());
  DriveContext context(*system);
  context.Open(0);
  DiskStatus status;
  ASSERT_TRUE(SetMediaType(context, status, BlockOf(kRow288)));
  EXPECT_EQ(sim[0]->geometry()->sectors, 36u);
  // So a format lays down every sector of the format.
  ASSERT_TRUE(context.FormatTrack(status, 36, {0, 0}));
  EXPECT_EQ(sim[0]->medium()->track({0, 0}).ids.size(), 36u);
}

TEST_F(FormatFitnessTest, ChoosesTheDriveThatSuitsTheImage) {
  struct Case {
    std::uint8_t typeA, typeB;
    std::size_t row;
    bool allowNonStandard, keepCurrent;
    std::uint8_t current;
    bool chosen;
    std::uint8_t drive;
  };
  const Case cases[] = {
      {3, 4, kRow144, false, true, 0, true, 1},  {3, 0, kRow144, true, true, 0, false, 0},
      {4, 4, kRow144, true, true, 1, true, 1},   {4, 4, kRow144, true, false, 1, true, 0},
      {3, 4, kRow172, false, true, 0, false, 0}, {3, 4, kRow172, true, true, 0, true, 1},
      {4, 5, kRow172, true, true, 1, true, 1},   {2, 4, kRow360, true, true, 1, true, 0},
  };
  for (const Case& c : cases) {
    Drives(c.typeA, c.typeB);
    ImageStore image;
    ASSERT_TRUE(CreateEmptyImage(image, c.row));
    std::uint8_t drive = c.current;
    EXPECT_EQ(ChooseDriveForImage(*system, image, c.allowNonStandard, c.keepCurrent, drive), c.chosen)
        << int(c.typeA) << "/" << int(c.typeB) << " row " << c.row;
    EXPECT_EQ(drive, c.drive);
  }
  ImageStore none;
  std::uint8_t drive = 0;
  EXPECT_FALSE(ChooseDriveForImage(*system, none, true, true, drive));
}

}  // namespace
}  // namespace kvx::test
