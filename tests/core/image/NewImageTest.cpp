#include "image/BootProgram.h"
#include "image/BootSectorLayout.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kvx {
namespace {

TEST(NewImage, EmptyHighDensityImage) {
  ImageStore image;
  ASSERT_TRUE(CreateEmptyImage(image, 6));
  EXPECT_TRUE(image.imagePresent);
  EXPECT_TRUE(image.fileSystemReady);
  EXPECT_EQ(image.imageSize, 1474560u);
  for (std::uint32_t at : {0x15u, 0x200u}) EXPECT_EQ(test::ImageBytes(image, at, 1)[0], 0xF0) << at;
  for (std::uint32_t at : {0x201u, 0x202u, 0x1401u, 0x1402u}) EXPECT_EQ(test::ImageBytes(image, at, 1)[0], 0xFF) << at;
  EXPECT_EQ(test::ImageBytes(image, 9728, 16896 - 9728), std::vector<std::uint8_t>(16896 - 9728, 0));
  EXPECT_EQ(test::ImageBytes(image, 16896, 1)[0], 0xF6);
  EXPECT_EQ(image.FreeClusterCount(), 2847u);
  EXPECT_EQ(image.FreeBytes(), 1457664u);
  EXPECT_EQ(image.blocksAllocated(), 2u) << "only the system area takes memory";
  EXPECT_EQ(image.ListCount(), 0u);
  std::string label;
  EXPECT_FALSE(image.GetVolumeLabel(label));
}

TEST(NewImage, LowDensityImageUsesItsMediaByteEverywhere) {
  ImageStore image;
  ASSERT_TRUE(CreateEmptyImage(image, 3));
  ASSERT_TRUE(image.ParseBootSector());
  EXPECT_EQ(test::ImageBytes(image, 0x15, 1)[0], 0xFD);
  EXPECT_EQ(test::ImageBytes(image, image.fatStart, 1)[0], 0xFD);
  EXPECT_EQ(test::ImageBytes(image, image.fatStart + image.fatBytes, 1)[0], 0xFD);
  EXPECT_EQ(image.clusterBytes, 1024u);
  EXPECT_EQ(image.rootEntries, 112u);
}

TEST(NewImage, BootSectorTemplate) {
  std::uint8_t s[512];
  ASSERT_TRUE(BuildBootSector(6, s));
  EXPECT_EQ(std::vector<std::uint8_t>(s, s + 3), (std::vector<std::uint8_t>{0xEB, 0x3C, 0x90}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 3), 8), "KAVORNIX");
  EXPECT_EQ(s[0x26], 0x29);
  EXPECT_LE(boot::Get16(s, 0x27), 0x7FFF);
  EXPECT_LE(boot::Get16(s, 0x29), 0x7FFF);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 0x2B), 11), "NO NAME    ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 0x36), 8), "FAT12   ");
  EXPECT_EQ(s[0x1FE], 0x55);
  EXPECT_EQ(s[0x1FF], 0xAA);
  EXPECT_EQ(std::memcmp(s + kBootProgramOffset, kBootProgram.data(), kBootProgram.size()), 0);
  const char* first = "Disk formatted with Kavornix 1.20";
  EXPECT_EQ(std::memcmp(s + 0xB4, first, std::strlen(first)), 0);
}

TEST(NewImage, SerialNumbersDifferBetweenImages) {
  std::uint8_t a[512], b[512];
  BuildBootSector(6, a);
  BuildBootSector(6, b);
  EXPECT_NE(boot::Get32(a, 0x27), boot::Get32(b, 0x27));
}

TEST(NewImage, MemoryFullLeavesNoImage) {
  test::ScriptedUserInterface ui;
  ImageStore image(&ui);
  image.SetBlockLimit(1);
  EXPECT_FALSE(CreateEmptyImage(image, 6));
  EXPECT_FALSE(image.imagePresent);
  EXPECT_EQ(image.imageSize, 0u);
  EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace kvx
