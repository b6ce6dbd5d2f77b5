#include "image/ImageStore.h"
#include "support/ScriptedUserInterface.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx {
namespace {

std::vector<std::uint8_t> Read(ImageStore& s, std::uint32_t offset, std::uint32_t length) {
  std::vector<std::uint8_t> out(length, 0);
  s.ReadBytes(offset, length, out.data());
  return out;
}

TEST(ImageStore, UnwrittenBytesReadAsFillerAndRaiseTheSize) {
  ImageStore s;
  EXPECT_EQ(Read(s, 100000, 10), std::vector<std::uint8_t>(10, 0xF6));
  EXPECT_EQ(s.imageSize, 100010u);
  EXPECT_EQ(s.blocksAllocated(), 0u);
}

TEST(ImageStore, WritesAllocateOnlyTheBlocksTheyTouch) {
  ImageStore a;
  const std::uint8_t one = 0x11;
  ASSERT_TRUE(a.WriteBytes(16382, 1, &one));
  EXPECT_EQ(a.blocksAllocated(), 1u);
  EXPECT_EQ(a.blocksInUse(), 1u);

  ImageStore b;
  const std::uint8_t two[2] = {0x22, 0x33};
  ASSERT_TRUE(b.WriteBytes(16383, 2, two));
  EXPECT_EQ(b.blocksAllocated(), 2u);
  auto all = Read(b, 0, 2 * 16384);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::uint8_t expected = i == 16383 ? 0x22 : i == 16384 ? 0x33 : 0xF6;
    ASSERT_EQ(all[i], expected) << "at " << i;
  }
}

// New blocks are not filled first and then copied over: the bytes around
// what a write covers must still read as filler.
TEST(ImageStore, NewBlocksHoldFillerAroundAWriteThatSpansThem) {
  ImageStore s;
  std::vector<std::uint8_t> data(3 * 16384, 0);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 251);
  const std::uint32_t at = 10000, length = 2 * 16384 + 100;
  ASSERT_TRUE(s.WriteBytes(at, length, data.data()));
  EXPECT_EQ(s.blocksAllocated(), 3u);
  const auto all = Read(s, 0, 3 * 16384);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const bool written = i >= at && i < at + length;
    ASSERT_EQ(all[i], written ? data[i - at] : 0xF6) << "at " << i;
  }
}

TEST(ImageStore, AWriteThatEndsOnABlockBoundaryLeavesTheNextBlockFiller) {
  ImageStore s;
  std::vector<std::uint8_t> data(16384, 0x77);
  ASSERT_TRUE(s.WriteBytes(0, 16384, data.data()));
  EXPECT_EQ(s.blocksAllocated(), 1u) << "no block is taken (and filled) beyond the write";
  EXPECT_EQ(Read(s, 0, 16384), data);
  EXPECT_EQ(Read(s, 16384, 16384), std::vector<std::uint8_t>(16384, 0xF6));
}

TEST(ImageStore, ARefusedWriteAddsNoBlockOfUnsetBytes) {
  test::ScriptedUserInterface ui;
  ImageStore s(&ui);
  s.SetBlockLimit(1);
  std::vector<std::uint8_t> data(1000, 0x42);
  // Block 0 could be had, block 1 cannot: nothing of the write is kept.
  EXPECT_FALSE(s.WriteBytes(16000, 1000, data.data()));
  EXPECT_EQ(s.blocksAllocated(), 0u);
  EXPECT_EQ(s.writeCount(), 0u);
  EXPECT_EQ(Read(s, 0, 2 * 16384), std::vector<std::uint8_t>(2 * 16384, 0xF6));
}

TEST(ImageStore, ReadAcrossPresentAndAbsentBlocks) {
  ImageStore s;
  std::vector<std::uint8_t> data(60, 0x5A);
  s.WriteBytes(16384 - 60, 60, data.data());
  auto got = Read(s, 16384 - 60, 100);
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 60), data);
  EXPECT_EQ(std::vector<std::uint8_t>(got.begin() + 60, got.end()), std::vector<std::uint8_t>(40, 0xF6));
}

TEST(ImageStore, DirectReadsPointIntoTheBlockOnlyWithinOneBlock) {
  ImageStore s;
  std::vector<std::uint8_t> data(2 * 16384);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  s.WriteBytes(0, static_cast<std::uint32_t>(data.size()), data.data());

  std::vector<std::uint8_t> dest(512, 0);
  const std::uint8_t* direct = nullptr;
  s.ReadBytes(1000, 512, dest.data(), &direct);
  EXPECT_NE(direct, dest.data());
  EXPECT_EQ(std::vector<std::uint8_t>(direct, direct + 512),
            std::vector<std::uint8_t>(data.begin() + 1000, data.begin() + 1512));
  EXPECT_EQ(dest, std::vector<std::uint8_t>(512, 0)) << "destination must stay untouched";

  s.ReadBytes(16384 - 256, 512, dest.data(), &direct);
  EXPECT_EQ(direct, dest.data());
  EXPECT_EQ(dest, std::vector<std::uint8_t>(data.begin() + 16384 - 256, data.begin() + 16384 + 256));
}

TEST(ImageStore, ClearForgetsEverything) {
  ImageStore s;
  std::vector<std::uint8_t> data(40000, 1);
  s.WriteBytes(0, 40000, data.data());
  s.imagePresent = s.fileSystemReady = true;
  s.Clear();
  EXPECT_EQ(s.imageSize, 0u);
  EXPECT_FALSE(s.imagePresent);
  EXPECT_FALSE(s.fileSystemReady);
  EXPECT_EQ(s.blocksAllocated(), 0u);
  EXPECT_EQ(Read(s, 0, 40000), std::vector<std::uint8_t>(40000, 0xF6));
}

TEST(ImageStore, BlockTableGrowsInStepsOf128) {
  ImageStore s;
  const std::uint8_t b = 0;
  s.WriteBytes(1474560 - 1, 1, &b);  // last byte of a 1.44 MB image
  EXPECT_EQ(s.blockTableCapacity(), 256u);
  s.WriteBytes(2 * 1024 * 1024 - 2, 1, &b);
  EXPECT_EQ(s.blockTableCapacity(), 256u);
  s.WriteBytes(2 * 1024 * 1024 - 1, 1, &b);  // ends at 2 MiB
  EXPECT_EQ(s.blockTableCapacity(), 384u);
  s.WriteBytes(2949120 - 1, 1, &b);
  EXPECT_EQ(s.blockTableCapacity(), 384u);
}

TEST(ImageStore, WriteCountMovesWithEveryStoredWriteOnly) {
  ImageStore s;
  s.SetBlockLimit(1);
  const std::uint8_t byte = 1;
  std::uint8_t back = 0;
  EXPECT_EQ(s.writeCount(), 0u);
  ASSERT_TRUE(s.WriteBytes(0, 1, &byte));
  s.ReadBytes(0, 1, &back);
  EXPECT_EQ(s.writeCount(), 1u) << "reads change nothing";
  EXPECT_FALSE(s.WriteBytes(16384, 1, &byte));
  EXPECT_EQ(s.writeCount(), 1u) << "a refused write stored nothing";
}

TEST(ImageStore, MemoryFullIsReportedAndKeepsWhatWasStored) {
  test::ScriptedUserInterface ui;
  ImageStore s(&ui);
  s.SetBlockLimit(1);
  std::vector<std::uint8_t> data(100, 0x42);
  ASSERT_TRUE(s.WriteBytes(0, 100, data.data()));
  EXPECT_FALSE(s.WriteBytes(16384, 100, data.data()));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Internal Error : memory full. Quit this application");
  EXPECT_EQ(ui.messages[0].icon, Icon::Error);
  EXPECT_TRUE(ui.messages[0].systemModal);
  EXPECT_EQ(Read(s, 0, 100), data);
  EXPECT_EQ(Read(s, 16384, 100), std::vector<std::uint8_t>(100, 0xF6));
}

}  // namespace
}  // namespace kvx
