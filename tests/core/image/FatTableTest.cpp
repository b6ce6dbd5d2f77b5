#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "support/ImageBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx {
namespace {

class FatTable : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(CreateEmptyImage(image, 6));
    ASSERT_TRUE(image.ParseBootSector());
  }
  void PokeFat(std::uint32_t at, std::vector<std::uint8_t> bytes) {
    image.WriteBytes(image.fatStart + at, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    image.fatLoaded = false;
  }
  std::vector<std::uint8_t> FatBytes(std::uint32_t copy, std::uint32_t at, std::uint32_t n) {
    std::vector<std::uint8_t> out(n);
    image.ReadBytes(image.fatStart + copy * image.fatBytes + at, n, out.data());
    return out;
  }
  ImageStore image;
};

TEST_F(FatTable, TwelveBitEntriesUnpackAndPackBack) {
  PokeFat(3, {0x03, 0x40, 0x00, 0xFF, 0x7F, 0xFF, 0xF0, 0x0F, 0x00});
  EXPECT_EQ(image.GetFatEntry(2), 0x003);
  EXPECT_EQ(image.GetFatEntry(3), 0x004);
  EXPECT_EQ(image.GetFatEntry(4), 0xFFFF) << "0xFFF is an end mark";
  EXPECT_EQ(image.GetFatEntry(5), 0xFFF7) << "0xFF7 (bad cluster) ends a chain too";
  EXPECT_EQ(image.GetFatEntry(6), 0x0FF0) << "0xFF0 is an ordinary value";
  ASSERT_TRUE(image.WriteFat());
  for (std::uint32_t copy = 0; copy < 2; ++copy)
    EXPECT_EQ(FatBytes(copy, 0, 12),
              (std::vector<std::uint8_t>{0xF0, 0xFF, 0xFF, 0x03, 0x40, 0x00, 0xFF, 0x7F, 0xFF, 0xF0, 0x0F, 0x00}));
}

// Every entry of a whole table, for an even count of entries (1.44 MB) and
// an odd one (160 KB: 512 bytes hold 341 entries).
TEST(FatTableEntries, EveryEntryUnpacksFromItsOwnTwelveBits) {
  for (std::size_t row : {std::size_t{6}, std::size_t{0}}) {
    SCOPED_TRACE(row);
    ImageStore image;
    ASSERT_TRUE(CreateEmptyImage(image, row));
    ASSERT_TRUE(image.ParseBootSector());
    std::vector<std::uint8_t> bytes(image.fatBytes);
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    image.WriteBytes(image.fatStart, image.fatBytes, bytes.data());
    image.fatLoaded = false;
    ASSERT_TRUE(image.LoadFat());
    ASSERT_EQ(image.fatEntryCount(), image.fatBytes * 2 / 3);
    EXPECT_EQ(image.fatEntryCount() % 2, row == 0 ? 1u : 0u);
    for (std::uint32_t i = 0; i < image.fatEntryCount(); ++i) {
      const std::uint32_t k = i / 2 * 3;
      unsigned v = i % 2 == 0 ? bytes[k] | (bytes[k + 1] & 0x0F) << 8 : bytes[k + 1] >> 4 | bytes[k + 2] << 4;
      if (v > 0xFF0) v -= 0x1000;
      ASSERT_EQ(image.fat[i], static_cast<std::uint16_t>(v)) << "entry " << i;
    }
  }
}

TEST_F(FatTable, FreedClusterBelowTheHintIsHandedOutNext) {
  test::ImageBuilder(image).AllocateChain(7);  // clusters 2..8
  EXPECT_EQ(image.FirstFreeCluster(), 9);
  ASSERT_TRUE(image.SetFatEntry(5, 0));
  EXPECT_EQ(image.FirstFreeCluster(), 5);
  ASSERT_TRUE(image.SetFatEntry(5, kFatEndMark));
  EXPECT_EQ(image.FirstFreeCluster(), 9);
  EXPECT_EQ(image.FreeClusterCount(), 2847u - 7);
  EXPECT_EQ(image.FreeBytes(), (2847u - 7) * 512);
}

TEST_F(FatTable, EntriesPastTheTableReadZeroAndCannotBeSet) {
  ASSERT_TRUE(image.LoadFat());
  const auto n = static_cast<std::uint16_t>(image.fatEntryCount());
  EXPECT_EQ(image.GetFatEntry(n), 0);
  EXPECT_FALSE(image.SetFatEntry(n, 1));
  EXPECT_TRUE(image.SetFatEntry(n - 1, 1));
}

TEST_F(FatTable, ChainsReadWriteAndFree) {
  test::ImageBuilder build(image);
  std::string content(1300, 'x');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  const std::uint16_t first = build.AddFile(0, "THREE.BIN", content);
  std::uint32_t length = 0;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(image.ReadChain(first, length, bytes));
  EXPECT_EQ(length, 1536u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 1300), content);

  length = 1000;
  ASSERT_TRUE(image.ReadChain(first, length, bytes));
  EXPECT_EQ(bytes.size(), 1000u);

  ASSERT_TRUE(image.FreeChain(first));
  EXPECT_EQ(image.FreeClusterCount(), 2847u);
  image.fatLoaded = false;  // the freed table was written through
  EXPECT_EQ(image.FreeClusterCount(), 2847u);
}

TEST_F(FatTable, PaddedClusterWriteFillsWithZeros) {
  std::vector<std::uint8_t> source(96, 0xAB);
  ASSERT_TRUE(image.WriteCluster(2, source.data(), 96, true));
  std::vector<std::uint8_t> cluster(512);
  ASSERT_TRUE(image.ReadCluster(2, cluster.data(), 0));
  EXPECT_EQ(std::vector<std::uint8_t>(cluster.begin(), cluster.begin() + 96), source);
  EXPECT_EQ(std::vector<std::uint8_t>(cluster.begin() + 96, cluster.end()), std::vector<std::uint8_t>(416, 0));

  ASSERT_TRUE(image.WriteCluster(3, source.data(), 96, false));
  ASSERT_TRUE(image.ReadCluster(3, cluster.data(), 0));
  EXPECT_EQ(cluster[96], 0xF6) << "unpadded writes leave the rest";
}

TEST_F(FatTable, ClustersOutsideTheDataAreaAreRefused) {
  std::vector<std::uint8_t> buffer(512);
  for (std::uint16_t n : {0, 1, 2849, 0xFFFF}) {
    EXPECT_FALSE(image.ReadCluster(n, buffer.data(), 0)) << n;
    EXPECT_FALSE(image.WriteCluster(n, buffer.data(), 0, false)) << n;
  }
  EXPECT_TRUE(image.ReadCluster(2848, buffer.data(), 0)) << "the last cluster";
}

TEST_F(FatTable, DamagedChainsEndCleanly) {
  test::ImageBuilder(image).AllocateChain(3);  // 2 -> 3 -> 4
  image.SetFatEntry(4, 2);                     // ... -> 2: a loop
  image.SetFatEntry(10, 11);
  image.SetFatEntry(11, 0);                    // meets a free entry
  image.SetFatEntry(20, 3000);                 // leaves the volume
  std::vector<std::uint16_t> clusters;
  std::uint32_t length = 0;
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t first : {2, 10, 20}) {
    EXPECT_FALSE(image.ChainClusters(first, clusters)) << first;
    length = 0;
    EXPECT_FALSE(image.ReadChain(first, length, bytes)) << first;
  }
  EXPECT_TRUE(image.FreeChain(2));
  EXPECT_EQ(image.GetFatEntry(2), 0);
  EXPECT_EQ(image.GetFatEntry(4), 0);
  EXPECT_EQ(image.GetFatEntry(1), 0xFFFF) << "reserved entries are never freed";
}

TEST_F(FatTable, RangeInUseAndSystemArea) {
  const std::uint32_t track = 18 * 512;
  EXPECT_TRUE(image.RangeInUse(0, track));
  EXPECT_TRUE(image.RangeInUse(track, track)) << "below the data area";
  EXPECT_FALSE(image.RangeInUse(10 * track, track));
  const std::uint16_t inTrack10 = (10 * track - 16896) / 512 + 2;
  image.SetFatEntry(inTrack10 + 5, kFatEndMark);
  EXPECT_TRUE(image.RangeInUse(10 * track, track));

  EXPECT_FALSE(image.SystemAreaStored(61));
  EXPECT_FALSE(image.SystemAreaStored(16895));
  EXPECT_TRUE(image.SystemAreaStored(16896));
}

TEST(FatTable16, SixteenBitTablesRoundTrip) {
  // 8000 sectors of one cluster each: more clusters than a 12-bit table holds.
  ImageStore image;
  ASSERT_TRUE(CreateEmptyImage(image, 6));
  std::uint8_t sector[512];
  image.ReadBytes(0, 512, sector);
  boot::Put16(sector, boot::kTotalSectors16, 8000);
  boot::Put16(sector, boot::kSectorsPerFat, 32);
  image.WriteBytes(0, 512, sector);
  const std::uint8_t head[4] = {0xF0, 0xFF, 0xFF, 0xFF};
  image.WriteBytes(512, 4, head);
  image.bpbParsed = image.fatLoaded = false;
  ASSERT_TRUE(image.LoadFat());
  EXPECT_FALSE(image.IsFat12());
  EXPECT_EQ(image.fatEntryCount(), 32u * 512 / 2);
  EXPECT_EQ(image.GetFatEntry(0), 0xFFF0);
  ASSERT_TRUE(image.SetFatEntry(5000, 0x1234));
  ASSERT_TRUE(image.WriteFat());
  std::uint8_t raw[2];
  image.ReadBytes(image.fatStart + 2 * 5000, 2, raw);
  EXPECT_EQ(raw[0], 0x34);
  EXPECT_EQ(raw[1], 0x12);
  image.fatLoaded = false;
  EXPECT_EQ(image.GetFatEntry(5000), 0x1234);
}

}  // namespace
}  // namespace kvx
