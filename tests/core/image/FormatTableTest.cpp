#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kvx {
namespace {

struct RowCase {
  std::size_t row;
  std::uint8_t perCluster;
  std::uint16_t rootEntries;
  std::uint16_t totalSectors;
  std::uint32_t imageBytes;
  std::uint8_t media;
  std::uint32_t dataClusters;
};

const RowCase kRows[] = {
    {0, 2, 112, 320, 163840, 0xFD, 155},    {1, 2, 112, 360, 184320, 0xFD, 175},
    {2, 2, 112, 640, 327680, 0xFD, 315},    {3, 2, 112, 720, 368640, 0xFD, 354},
    {4, 2, 112, 1440, 737280, 0xF9, 713},   {5, 1, 224, 2400, 1228800, 0xF9, 2371},
    {6, 1, 224, 2880, 1474560, 0xF0, 2847}, {7, 2, 240, 5760, 2949120, 0xF0, 2863},
    {8, 2, 112, 1640, 839680, 0xF9, 813},   {9, 1, 224, 3444, 1763328, 0xF0, 3409},
};

TEST(FormatTable, EveryChoiceRowGivesItsParametersAndLayout) {
  for (const RowCase& c : kRows) {
    SCOPED_TRACE(testing::Message() << "row " << c.row);
    const RowParameters p = ParametersForRow(c.row);
    EXPECT_EQ(p.sectorsPerCluster, c.perCluster);
    EXPECT_EQ(p.rootEntries, c.rootEntries);
    EXPECT_EQ(p.totalSectors, c.totalSectors);
    EXPECT_EQ(p.ImageBytes(), c.imageBytes);
    EXPECT_EQ(p.media, c.media);

    ImageStore image;
    ASSERT_TRUE(CreateEmptyImage(image, c.row));
    ASSERT_TRUE(image.ParseBootSector());
    EXPECT_EQ(image.dataClusters, c.dataClusters);
    EXPECT_TRUE(image.IsFat12());
    ASSERT_TRUE(image.LoadFat());
    EXPECT_GE(image.fatEntryCount(), c.dataClusters + 2) << "the table must cover every cluster";
  }
}

TEST(FormatTable, ExtraRowsAreKeptButNotOffered) {
  EXPECT_EQ(FormatTable.size(), 21u);
  for (std::size_t row = 0; row < FormatTable.size(); ++row)
    EXPECT_EQ(FormatTable[row].choiceText.empty(), row >= kChoiceRowCount) << "row " << row;
  EXPECT_FALSE(FindFormatRow("1480K")) << "extra rows are never chosen";
}

TEST(FormatTable, ParameterBlockLeavesTheRestOfTheSectorAlone) {
  std::uint8_t sector[512];
  for (int i = 0; i < 512; ++i) sector[i] = static_cast<std::uint8_t>(i * 13 + 1);
  std::uint8_t before[512];
  std::memcpy(before, sector, 512);
  BuildParameterBlock(9, sector);
  for (int i = 0; i < 512; ++i) {
    if (i < 0x0B || i > 0x25) {
      ASSERT_EQ(sector[i], before[i]) << "offset " << i;
    }
  }
  EXPECT_EQ(boot::Get16(sector, boot::kTotalSectors16), 3444);
  EXPECT_EQ(boot::Get16(sector, boot::kSectorsPerFat), 10);
  EXPECT_EQ(sector[boot::kSectorsPerCluster], 1);
  EXPECT_EQ(boot::Get32(sector, boot::kHiddenSectors), 0u);
}

TEST(FormatTable, RowsAreFoundByChoiceTextOrSize) {
  const std::pair<const char*, int> cases[] = {
      {"1.44 Mb", 6}, {"1.44M", 6}, {"1440", 6}, {"1440k", 6}, {"1440KB", 6}, {"720K", 4},
      {"720 Kb", 4},  {"1.2M", 5},  {"160k", 0}, {"2.88m", 7}, {"1.72 MB", 9}, {"820K", 8},
      {"1.4M", -1},   {"", -1},     {"800K", -1}, {"floppy", -1}};
  for (auto [text, row] : cases) {
    auto found = FindFormatRow(text);
    if (row < 0) {
      EXPECT_FALSE(found) << text;
    } else {
      EXPECT_EQ(found, std::optional<std::size_t>(row)) << text;
    }
  }
}

}  // namespace
}  // namespace kvx
