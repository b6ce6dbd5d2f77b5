// Teledisk files: both compressions, the three sector encodings, damage,
// and dsktrans as the independent reader (and writer of normal files).

#include "SampleDisk.h"

#include "imagefile/ImageDiskReader.h"
#include "imagefile/LzssHuffman.h"
#include "imagefile/TelediskFormat.h"
#include "imagefile/TelediskReader.h"
#include "support/ImageDiskMaker.h"
#include "support/TelediskMaker.h"

#include <gtest/gtest.h>

#include <random>

namespace kvx {
namespace {

using test::Bytes;
using test::Td0Options;
using test::Td0Track;

TEST(Teledisk, FilesDsktransWritesRead) {
  REQUIRE_PROGRAMS("dsktrans");
  test::TempDir dir;
  for (std::size_t row : {0u, 3u, 6u}) {
    SCOPED_TRACE(row);
    const Bytes raw = test::SampleDisk(row);
    test::WriteFileBytes(dir / "d.raw", raw);
    ASSERT_EQ(test::Dsktrans("raw", dir / "d.raw", "tele", dir / "d.td0", "-comment 'made by libdsk'").exitCode, 0);
    const DecodeResult r = ReadTeledisk(test::ReadFileBytes(dir / "d.td0"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.image.raw, raw);
    EXPECT_EQ(r.image.facts.comment, "made by libdsk");
    EXPECT_EQ(r.image.facts.containers, std::vector<ImageContainer>{ImageContainer::Teledisk});
    EXPECT_TRUE(r.image.facts.damage.empty());
  }
}

// Our own files with every encoding, in both compressions, read as dsktrans
// reads them. dsktrans rejects some of this packer's streams whose matches
// reach farther back than 64 bytes, though our reader takes them: which of
// the two departs from Teledisk there is open, so these stay within 64.
TEST(Teledisk, EveryEncodingInBothCompressionsReadsAsDsktransReadsIt) {
  REQUIRE_PROGRAMS("dsktrans");
  const Bytes raw = test::SampleDisk(0);
  test::TempDir dir;
  for (bool advanced : {false, true}) {
    SCOPED_TRACE(advanced);
    const Bytes file = test::MakeTeledisk({advanced, 64, "line one\nline two", 1}, test::Td0TracksOf(raw, 1, 8));
    EXPECT_EQ(file[0], advanced ? 't' : 'T');
    const DecodeResult r = ReadTeledisk(file);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.image.raw, raw);
    EXPECT_EQ(r.image.facts.comment, "line one\nline two");
    EXPECT_EQ(r.image.facts.containers.front(), advanced ? ImageContainer::TelediskAdvanced : ImageContainer::Teledisk);
    test::WriteFileBytes(dir / "t.td0", file);
    ASSERT_EQ(test::Dsktrans("tele", dir / "t.td0", "raw", dir / "t.raw").exitCode, 0);
    EXPECT_EQ(test::ReadFileBytes(dir / "t.raw"), raw);
  }
}

// Several (count, pair) entries may make up one sector; dsktrans reads one only.
TEST(Teledisk, RepeatedPairsMayTakeSeveralEntries) {
  const Bytes raw = test::SampleDisk(0);
  std::vector<Td0Track> tracks = test::Td0TracksOf(raw, 1, 8);
  int several = 0;
  for (Td0Track& t : tracks)
    for (test::Td0Sector& s : t.sectors)
      if (s.encoding != td0::kRepeatedPairs) s.encoding = td0::kRepeatedPairs, ++several;
  const DecodeResult r = ReadTeledisk(test::MakeTeledisk({}, tracks));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.image.raw, raw);
  EXPECT_GT(several, 0);
}

TEST(Teledisk, ATelediskAndAnImageDiskFileOfOneDiskGiveOneImage) {
  const Bytes raw = test::SampleDisk(2);  // 320K: 40 x 2 x 8
  const DecodeResult td0 = ReadTeledisk(test::MakeTeledisk({true, 4096, "", 2}, test::Td0TracksOf(raw, 2, 8)));
  const DecodeResult imd = ReadImageDisk(test::MakeImageDisk("", test::ImdTracksOf(raw, 2, 8)));
  ASSERT_TRUE(td0.ok()) << td0.error;
  ASSERT_TRUE(imd.ok()) << imd.error;
  EXPECT_EQ(td0.image.raw, imd.image.raw);
  EXPECT_EQ(td0.image.raw, raw);
}

TEST(Teledisk, MissingAndDamagedSectorsAreReported) {
  const Bytes raw = test::SampleDisk(0);
  std::vector<Td0Track> tracks = test::Td0TracksOf(raw, 1, 8);
  auto& t2 = tracks[2].sectors;
  t2[0].flags = td0::kFlagNoData;            // an ID without data
  t2[0].data.clear();
  t2[1].flags = td0::kFlagDataError;         // read with a CRC error
  t2[2].wrongCrc = true;                     // changed since it was read
  tracks[30].sectors[7].flags = td0::kFlagSkipped;  // unallocated: left out, not damage
  tracks[30].sectors[7].data.clear();
  auto duplicate = tracks[5].sectors[3];     // a sector read twice: the good copy counts
  duplicate.flags = td0::kFlagDataError;
  tracks[5].sectors.insert(tracks[5].sectors.begin(), duplicate);
  tracks.erase(tracks.begin() + 20);         // cylinder 20 is not in the file
  const DecodeResult r = ReadTeledisk(test::MakeTeledisk({true, 4096, "", 1}, tracks));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(DamageReport(r.image.facts.damage),
            (std::vector<std::string>{"cylinder 2 head 0: sector 1 missing, sectors 2-3 data error",
                                      "cylinder 20 head 0: sectors 1-8 missing"}));
  const auto sector = [](const Bytes& b, std::size_t n) { return Bytes(b.begin() + n * 512, b.begin() + n * 512 + 512); };
  EXPECT_EQ(sector(r.image.raw, 2 * 8 + 1), Bytes(512, ImageStore::kFiller));
  EXPECT_EQ(sector(r.image.raw, 5 * 8 + 3), sector(raw, 5 * 8 + 3));
  EXPECT_EQ(sector(r.image.raw, 30 * 8 + 7), Bytes(512, ImageStore::kFiller));
}

TEST(Teledisk, DamagedFilesGiveTheirCause) {
  const Bytes raw = test::SampleDisk(0);
  const Bytes good = test::MakeTeledisk({false, 4096, "", 1}, test::Td0TracksOf(raw, 1, 8));
  auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  Bytes secondVolume = good;
  secondVolume[td0::kSequence] = 1;
  const std::uint16_t crc = td0::Crc(std::span(secondVolume).first(10));
  secondVolume[10] = static_cast<std::uint8_t>(crc);
  secondVolume[11] = static_cast<std::uint8_t>(crc >> 8);
  std::vector<Td0Track> badEncoding = test::Td0TracksOf(raw, 1, 8);
  badEncoding[0].sectors[0].encoding = 0;
  badEncoding[0].sectors[0].data.resize(100);  // too little data for 512 bytes
  std::vector<Td0Track> badSize = test::Td0TracksOf(raw, 1, 8);
  badSize[1].sectors[2].sizeCode = 9;
  struct Case {
    Bytes file;
    const char* why;
  } cases[] = {
      {changed(4, 0x99), "header is damaged"},
      {secondVolume, "volume 2 of a set"},
      {changed(12 + 3, good[12 + 3] ^ 0xFF), "cylinder 0 head 0: the track header is damaged"},
      {changed(12 + 4 + 6 + 2, 7), "unknown data encoding 7"},
      {test::MakeTeledisk({}, badEncoding), "does not make 512 bytes"},
      {test::MakeTeledisk({}, badSize), "unknown size code 9"},
      {Bytes(good.begin(), good.end() - 1), "ends before its last track"},
  };
  for (const Case& c : cases) {
    const DecodeResult r = ReadTeledisk(c.file);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
  }
}

TEST(Teledisk, EveryCutOfAnAdvancedFileEndsWithAResult) {
  std::vector<Td0Track> tracks = test::Td0TracksOf(test::SampleDisk(0), 1, 8);
  tracks.resize(4);
  const Bytes file = test::MakeTeledisk({true, 4096, "cut", 1}, tracks);
  for (std::size_t n = 0; n < file.size(); ++n) EXPECT_FALSE(ReadTeledisk(std::span(file).first(n)).ok()) << n;
  EXPECT_TRUE(ReadTeledisk(file).ok());
}

TEST(LzssHuffman, PackedStreamsUnpackToTheirBytes) {
  std::mt19937 random(7);
  Bytes noise(20000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  Bytes far;  // matches reaching back the whole window, and into the preset spaces
  far.insert(far.end(), 100, ' ');
  far.insert(far.end(), noise.begin(), noise.begin() + 4000);
  far.insert(far.end(), noise.begin(), noise.begin() + 200);
  Bytes text;
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<std::uint8_t>("the quick brown fox "[i % 20]));
  const Bytes cases[] = {{}, {42}, Bytes(70000, 0xF6), noise, far, text};
  for (const Bytes& bytes : cases) {
    const lzhuf::Unpacked back = lzhuf::Unpack(test::PackLzssHuffman(bytes), 1 << 20);
    ASSERT_TRUE(back.error.empty()) << back.error;
    // The stream has no end mark: the bits that fill its last byte may read
    // as a few more bytes, which the Teledisk records after them ignore.
    ASSERT_GE(back.bytes.size(), bytes.size());
    EXPECT_LE(back.bytes.size(), bytes.size() + 7);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.bytes.begin()));
  }
  // Enough symbols to make the tree rebuild itself more than once.
  EXPECT_LT(test::PackLzssHuffman(Bytes(70000, 0xF6)).size(), 70000u / 40);
}

TEST(LzssHuffman, OutputIsBoundedAndAnyInputEnds) {
  const Bytes many = test::PackLzssHuffman(Bytes(5000, 0));
  EXPECT_FALSE(lzhuf::Unpack(many, 4999).error.empty());
  EXPECT_TRUE(lzhuf::Unpack(many, 5000 + 7).error.empty());
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    Bytes junk(static_cast<std::size_t>(random() % 3000));
    for (auto& b : junk) b = static_cast<std::uint8_t>(random());
    const lzhuf::Unpacked out = lzhuf::Unpack(junk, 100000);
    EXPECT_LE(out.bytes.size(), 100000u);
  }
}

}  // namespace
}  // namespace kvx
