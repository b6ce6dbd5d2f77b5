#include "image/BootSectorLayout.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvx {
namespace {

TEST(ParseBootSector, LayoutOfA144Image) {
  ImageStore image;
  ASSERT_TRUE(CreateEmptyImage(image, 6));
  ASSERT_TRUE(image.ParseBootSector());
  EXPECT_EQ(image.fatStart, 512u);
  EXPECT_EQ(image.fatBytes, 4608u);
  EXPECT_EQ(image.rootStart, 9728u);
  EXPECT_EQ(image.dataStart, 16896u);
  EXPECT_EQ(image.clusterBytes, 512u);
  EXPECT_EQ(image.diskClusters, 2880u);
  EXPECT_EQ(image.dataClusters, 2847u);
  EXPECT_EQ(image.ClusterSize(), 512u);
  EXPECT_EQ(image.TotalBytes(), 1474560u);
}

TEST(ParseBootSector, DamagedParameterBlocksAreRefused) {
  using Patch = std::function<void(std::uint8_t*)>;
  const std::pair<const char*, Patch> cases[] = {
      {"zero bytes per sector", [](std::uint8_t* b) { boot::Put16(b, boot::kBytesPerSector, 0); }},
      {"zero sectors per cluster", [](std::uint8_t* b) { b[boot::kSectorsPerCluster] = 0; }},
      {"zero reserved sectors", [](std::uint8_t* b) { boot::Put16(b, boot::kReservedSectors, 0); }},
      {"no FAT copies", [](std::uint8_t* b) { b[boot::kFatCount] = 0; }},
      {"zero sectors per FAT", [](std::uint8_t* b) { boot::Put16(b, boot::kSectorsPerFat, 0); }},
      {"no size in either field",
       [](std::uint8_t* b) {
         boot::Put16(b, boot::kTotalSectors16, 0);
         boot::Put32(b, boot::kTotalSectors32, 0);
       }},
      {"FATs larger than the image", [](std::uint8_t* b) { boot::Put16(b, boot::kSectorsPerFat, 2000); }},
      {"root directory larger than the image", [](std::uint8_t* b) { boot::Put16(b, boot::kRootEntries, 60000); }},
      {"no data area", [](std::uint8_t* b) { boot::Put16(b, boot::kTotalSectors16, 33); }},
  };
  for (const auto& [what, patch] : cases) {
    ImageStore image;
    ASSERT_TRUE(CreateEmptyImage(image, 6));
    std::uint8_t sector[512];
    image.ReadBytes(0, 512, sector);
    patch(sector);
    image.WriteBytes(0, 512, sector);
    image.bpbParsed = image.fatLoaded = false;
    EXPECT_FALSE(image.ParseBootSector()) << what;
    EXPECT_EQ(image.TotalBytes(), 0u) << what;
    EXPECT_EQ(image.ClusterSize(), 0u) << what;
    EXPECT_FALSE(image.EnsureTree()) << what;
    EXPECT_EQ(image.ListCount(), 0u) << what;
  }
}

TEST(ParseBootSector, ParsedOnceUntilCleared) {
  ImageStore image;
  ASSERT_TRUE(CreateEmptyImage(image, 6));
  ASSERT_TRUE(image.ParseBootSector());
  const std::uint8_t bad = 0;
  image.WriteBytes(boot::kSectorsPerCluster, 1, &bad);
  EXPECT_TRUE(image.ParseBootSector()) << "a parsed block is not read again";
  std::uint8_t sector[512];
  image.ReadBytes(0, 512, sector);
  image.Clear();
  image.WriteBytes(0, 512, sector);
  EXPECT_FALSE(image.ParseBootSector()) << "read again after Clear";
}

}  // namespace
}  // namespace kvx
