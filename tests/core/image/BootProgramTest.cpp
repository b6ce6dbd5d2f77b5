#include "image/BootProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace kvx {
namespace {

constexpr std::size_t kFirstMessageOffset = 0xB4;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const std::vector<std::uint8_t> kLfCr = {0x0A, 0x0D};
const std::vector<std::uint8_t> kEnd = {0x00};

std::vector<std::uint8_t> FirstMessage() {
  return Concat({Bytes("Disk formatted with Kavornix 1.20"), kLfCr, kLfCr,
                 Bytes("No Systemdisk. Booting from harddisk."), kLfCr, kEnd});
}

std::vector<std::uint8_t> SecondMessage() {
  return Concat({Bytes("Cannot load from harddisk."), kLfCr,
                 Bytes("Insert Systemdisk and press any key."), kLfCr, kEnd});
}

// Sector offset -> index into kBootProgram.
std::size_t Index(std::size_t sectorOffset) { return sectorOffset - kBootProgramOffset; }

TEST(BootProgramTest, MessagesSitAtTheirOffsetsFollowedByZeros) {
  const auto first = FirstMessage();
  const auto second = SecondMessage();
  const std::size_t secondOffset = kFirstMessageOffset + first.size();
  const std::size_t endOffset = secondOffset + second.size();
  ASSERT_LE(endOffset, kBootProgramOffset + kBootProgramSize);

  auto slice = [](std::size_t from, std::size_t to) {
    return std::vector<std::uint8_t>(kBootProgram.begin() + Index(from), kBootProgram.begin() + Index(to));
  };
  EXPECT_EQ(slice(kFirstMessageOffset, secondOffset), first);
  EXPECT_EQ(slice(secondOffset, endOffset), second);
  const auto tail = slice(endOffset, kBootProgramOffset + kBootProgramSize);
  EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == 0; }));
}

// The relocated copy addresses sector offset k as 07D0:(k + 0x100); the code
// must load SI ("mov si, imm16" = BE lo hi) with each message's address.
TEST(BootProgramTest, CodeAddressesBothMessagesInTheCopy) {
  const std::size_t messageOffsets[] = {kFirstMessageOffset, kFirstMessageOffset + FirstMessage().size()};
  for (std::size_t offset : messageOffsets) {
    const std::uint16_t address = static_cast<std::uint16_t>(offset + 0x100);
    const std::uint8_t load[] = {0xBE, static_cast<std::uint8_t>(address & 0xFF),
                                 static_cast<std::uint8_t>(address >> 8)};
    const auto codeEnd = kBootProgram.begin() + Index(kFirstMessageOffset);
    EXPECT_NE(std::search(kBootProgram.begin(), codeEnd, std::begin(load), std::end(load)), codeEnd)
        << "no mov si, 0x" << std::hex << address;
  }
}

TEST(BootProgramTest, MatchesAssembledSource) {
  if (!test::HaveProgram("nasm")) GTEST_SKIP() << "nasm not on PATH";
  test::TempDir dir;
  const std::string source = std::string(KAVORNIX_SOURCE_DIR) + "/src/core/image/BootProgram.asm";
  const std::string output = dir / "boot.bin";
  const auto result =
      test::RunCommand("nasm -f bin " + test::ShellQuote(source) + " -o " + test::ShellQuote(output));
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const auto sector = test::ReadFileBytes(output);
  ASSERT_EQ(sector.size(), 512u);
  EXPECT_EQ(sector[0x00], 0xEB);
  EXPECT_EQ(sector[0x01], 0x3C);
  EXPECT_EQ(sector[0x02], 0x90);
  EXPECT_EQ(sector[0x1FE], 0x55);
  EXPECT_EQ(sector[0x1FF], 0xAA);
  const std::vector<std::uint8_t> assembled(sector.begin() + kBootProgramOffset,
                                            sector.begin() + kBootProgramOffset + kBootProgramSize);
  EXPECT_EQ(assembled, std::vector<std::uint8_t>(kBootProgram.begin(), kBootProgram.end()));
}

}  // namespace
}  // namespace kvx
