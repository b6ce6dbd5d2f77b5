// ImageDisk files: every record type and map, damage, the writer's round
// trip, and dsktrans as the independent reader and writer.

#include "SampleDisk.h"

#include "image/FormatTable.h"
#include "imagefile/ImageDiskReader.h"
#include "imagefile/ImageDiskWriter.h"
#include "support/ImageDiskMaker.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using test::Bytes;
using test::ImdSector;
using test::ImdTrack;

constexpr std::time_t kMade = 1700000000;

Bytes Sector(const Bytes& raw, std::size_t track, unsigned number, unsigned perTrack = 8) {
  const auto first = raw.begin() + static_cast<std::ptrdiff_t>((track * perTrack + number - 1) * 512);
  return Bytes(first, first + 512);
}

TEST(ImageDisk, WriterRoundTripIsByteIdentical) {
  const Bytes raw = test::SampleDisk(3);  // 360K: 40 x 2 x 9
  const DiskGeometry g{40, 2, 9, 512, 1};
  const ImageDiskFile file = WriteImageDisk(raw, g, "Disk 1 of 3\r\nGames", kMade);
  ASSERT_TRUE(file.error.empty()) << file.error;
  EXPECT_LT(file.bytes.size(), raw.size() / 4) << "alike sectors are stored compressed";
  const DecodeResult back = ReadImageDisk(file.bytes);
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.image.raw, raw);
  EXPECT_EQ(back.image.facts.comment, "Disk 1 of 3\r\nGames");
  EXPECT_EQ(back.image.facts.geometry.cylinders, 40u);
  EXPECT_EQ(back.image.facts.geometry.heads, 2u);
  EXPECT_EQ(back.image.facts.geometry.sectorsPerTrack, 9u);
  EXPECT_TRUE(back.image.facts.damage.empty());
  EXPECT_EQ(back.image.facts.containers, std::vector<ImageContainer>{ImageContainer::ImageDisk});
}

TEST(ImageDisk, WriterRefusesWhatTheFormatCannotHold) {
  const Bytes raw(2949120, 0);
  struct Case {
    DiskGeometry g;
    const char* why;
  } cases[] = {
      {{80, 2, 36, 512, 1}, "data rate"},      // 2.88 MB needs 1 Mbps
      {{80, 2, 9, 500, 1}, "500 bytes"},
      {{80, 3, 9, 512, 1}, "3 heads"},
      {{300, 1, 9, 512, 1}, "300 cylinders"},
      {{40, 2, 9, 512, 250}, "sectors per track"},
  };
  for (const Case& c : cases) {
    const ImageDiskFile file = WriteImageDisk(raw, c.g, "", kMade);
    EXPECT_NE(file.error.find(c.why), std::string::npos) << file.error;
  }
  EXPECT_FALSE(WriteImageDisk(Bytes(1000), {40, 2, 9, 512, 1}, "", kMade).error.empty()) << "raw too short";
}

// Interleaved numbering, cylinder and head maps, compressed and deleted-data records.
std::vector<ImdTrack> VariedTracks(const Bytes& raw) {
  std::vector<ImdTrack> tracks = test::ImdTracksOf(raw, 1, 8);
  for (ImdTrack& t : tracks) {
    if (t.cylinder % 3 == 1) std::reverse(t.sectors.begin(), t.sectors.end());  // order on the track
    if (t.cylinder % 4 == 2) t.cylinderMap.assign(t.sectors.size(), t.cylinder);
    if (t.cylinder % 5 == 3) t.headMap.assign(t.sectors.size(), t.head);
    for (ImdSector& s : t.sectors)
      if (t.cylinder % 2 == 1) s.type = static_cast<std::uint8_t>(s.type + 2);  // deleted data, 3 and 4
  }
  return tracks;
}

TEST(ImageDisk, EveryRecordTypeAndMapReadsAsDsktransReadsIt) {
  REQUIRE_PROGRAMS("dsktrans");
  const Bytes raw = test::SampleDisk(0);  // 160K: 40 x 1 x 8
  const Bytes imd = test::MakeImageDisk("varied", VariedTracks(raw));
  const DecodeResult ours = ReadImageDisk(imd);
  ASSERT_TRUE(ours.ok()) << ours.error;
  EXPECT_EQ(ours.image.raw, raw);
  EXPECT_TRUE(ours.image.facts.damage.empty());

  test::TempDir dir;
  test::WriteFileBytes(dir / "v.imd", imd);
  ASSERT_EQ(test::Dsktrans("imd", dir / "v.imd", "raw", dir / "v.raw").exitCode, 0);
  EXPECT_EQ(test::ReadFileBytes(dir / "v.raw"), raw);
}

TEST(ImageDisk, FilesDsktransWritesReadBackAndOursOpenInDsktrans) {
  REQUIRE_PROGRAMS("dsktrans");
  test::TempDir dir;
  for (std::size_t row : {0u, 3u, 4u, 6u}) {  // 160K, 360K, 720K, 1.44M
    SCOPED_TRACE(row);
    const Bytes raw = test::SampleDisk(row);
    test::WriteFileBytes(dir / "d.raw", raw);
    ASSERT_EQ(test::Dsktrans("raw", dir / "d.raw", "imd", dir / "d.imd", "-comment 'from libdsk'").exitCode, 0);
    const DecodeResult theirs = ReadImageDisk(test::ReadFileBytes(dir / "d.imd"));
    ASSERT_TRUE(theirs.ok()) << theirs.error;
    EXPECT_EQ(theirs.image.raw, raw);
    EXPECT_EQ(theirs.image.facts.comment, "from libdsk");

    const RowParameters p = ParametersForRow(row);
    const FormatRow& r = FormatTable[row];
    ASSERT_EQ(p.totalSectors, r.cylinders * r.heads * r.sectorsPerTrack);
    const ImageDiskFile ours = WriteImageDisk(raw, {r.cylinders, r.heads, r.sectorsPerTrack, 512, 1}, "ours", kMade);
    ASSERT_TRUE(ours.error.empty()) << ours.error;
    test::WriteFileBytes(dir / "o.imd", ours.bytes);
    ASSERT_EQ(test::Dsktrans("imd", dir / "o.imd", "raw", dir / "o.raw").exitCode, 0);
    EXPECT_EQ(test::ReadFileBytes(dir / "o.raw"), raw);
  }
}

TEST(ImageDisk, UnavailableAndDataErrorSectorsAreReportedAndFilled) {
  const Bytes raw = test::SampleDisk(0);
  std::vector<ImdTrack> tracks = test::ImdTracksOf(raw, 1, 8);
  tracks[3].sectors[4] = {5, 0, {}};              // unavailable
  tracks[3].sectors[5].type += 4;                 // data error, normal or compressed
  tracks[7].sectors[0] = {1, 6, {0x41}};          // compressed, data error
  tracks[7].sectors[1].type = tracks[7].sectors[1].data.size() == 1 ? 8 : 7;  // deleted data with error
  tracks.erase(tracks.begin() + 9);               // cylinder 9 not in the file
  const DecodeResult r = ReadImageDisk(test::MakeImageDisk("", tracks));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(DamageReport(r.image.facts.damage),
            (std::vector<std::string>{"cylinder 3 head 0: sector 5 missing, sector 6 data error",
                                      "cylinder 7 head 0: sectors 1-2 data error",
                                      "cylinder 9 head 0: sectors 1-8 missing"}));
  for (const auto& [track, number] : {std::pair{3, 5}, {3, 6}, {7, 1}, {7, 2}, {9, 1}, {9, 8}})
    EXPECT_EQ(Sector(r.image.raw, track, number), Bytes(512, ImageStore::kFiller)) << track << "/" << number;
  EXPECT_EQ(Sector(r.image.raw, 3, 4), Sector(raw, 3, 4));
  EXPECT_EQ(Sector(r.image.raw, 10, 1), Sector(raw, 10, 1));
}

TEST(ImageDisk, DamagedFilesGiveTheirCause) {
  const Bytes good = test::MakeImageDisk("c", test::ImdTracksOf(test::SampleDisk(0), 1, 8));
  const std::size_t firstTrack = std::find(good.begin(), good.end(), 0x1A) - good.begin() + 1;
  auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes b = good;
    b[firstTrack + at] = value;
    return b;
  };
  std::vector<ImdTrack> twice = test::ImdTracksOf(test::SampleDisk(0), 1, 8);
  twice.push_back(twice[0]);
  std::vector<ImdTrack> mixedSizes = test::ImdTracksOf(test::SampleDisk(0), 1, 8);
  mixedSizes[2].sizeCode = 1;
  for (ImdSector& s : mixedSizes[2].sectors) s = {s.number, 2, {0}};
  struct Case {
    Bytes file;
    const char* why;
  } cases[] = {
      {changed(0, 6), "unknown mode 6"},
      {changed(2, 0x21), "unknown head value"},
      {changed(4, 7), "unknown sector size code 7"},
      {changed(5 + 8, 9), "unknown record type 9"},
      {Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(firstTrack) - 1), "no end mark"},
      {Bytes(good.begin(), good.end() - 3), "ends inside"},
      {test::MakeImageDisk("", twice), "cylinder 0 head 0 is recorded twice"},
      {test::MakeImageDisk("", mixedSizes), "has 256 bytes where the others have 512"},
      {test::MakeImageDisk("", {}), "no sectors"},
  };
  for (const Case& c : cases) {
    const DecodeResult r = ReadImageDisk(c.file);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
  }
}

TEST(ImageDisk, EveryCutOfAFileEndsWithAResult) {
  std::vector<ImdTrack> tracks = test::ImdTracksOf(test::SampleDisk(0), 1, 8);
  tracks.resize(3);
  tracks[1].cylinderMap.assign(8, 1);
  tracks[2].headMap.assign(8, 0);
  const Bytes file = test::MakeImageDisk("cut", tracks);
  int decoded = 0;
  for (std::size_t n = 0; n <= file.size(); ++n) decoded += ReadImageDisk(std::span(file).first(n)).ok();
  EXPECT_GE(decoded, 3) << "a cut between tracks leaves fewer tracks";
}

}  // namespace
}  // namespace kvx
