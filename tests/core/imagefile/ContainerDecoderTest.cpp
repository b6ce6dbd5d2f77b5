// gzip and zip files made by Debian's gzip and zip, containers inside
// containers, and hostile input to the one entry point.

#include "SampleDisk.h"

#include "imagefile/ImageDiskWriter.h"
#include "imagefile/ImageFileDecoder.h"
#include "imagefile/Inflate.h"
#include "support/TelediskMaker.h"

#include <gtest/gtest.h>

#include <random>

namespace kvx {
namespace {

using test::Bytes;

Bytes Imd(const Bytes& raw) { return WriteImageDisk(raw, {40, 1, 8, 512, 1}, "in a box", 0).bytes; }

class Containers : public testing::Test {
protected:
  void SetUp() override { REQUIRE_PROGRAMS("gzip", "zip"); }
  // Runs a shell command in the test's directory.
  void Run(const std::string& command) {
    const test::CommandResult r = test::RunCommand("cd " + test::ShellQuote(dir.path().string()) + " && " + command);
    ASSERT_EQ(r.exitCode, 0) << command << "\n" << r.err;
  }
  Bytes File(const std::string& name) { return test::ReadFileBytes(dir / name); }
  test::TempDir dir;
  const Bytes raw = test::SampleDisk(0);
};

TEST_F(Containers, GzipAndZipOfRawAndOfImageDiskFiles) {
  test::WriteFileBytes(dir / "disk.ima", raw);
  test::WriteFileBytes(dir / "disk.imd", Imd(raw));
  Run("gzip -k disk.ima && gzip -k disk.imd && zip -q raw.zip disk.ima && zip -q -0 stored.zip disk.imd"
      " && zip -q imd.zip disk.imd && zip -q gz.zip disk.imd.gz && cat disk.ima.gz disk.ima.gz > twice.gz");
  struct Case {
    const char* file;
    std::vector<ImageContainer> containers;
  } cases[] = {
      {"disk.ima.gz", {ImageContainer::Gzip}},
      {"disk.imd.gz", {ImageContainer::Gzip, ImageContainer::ImageDisk}},
      {"raw.zip", {ImageContainer::Zip}},
      {"stored.zip", {ImageContainer::Zip, ImageContainer::ImageDisk}},
      {"imd.zip", {ImageContainer::Zip, ImageContainer::ImageDisk}},
      {"gz.zip", {ImageContainer::Zip, ImageContainer::Gzip, ImageContainer::ImageDisk}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const DecodeResult r = DecodeImageFile(File(c.file));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.image.raw, raw);
    EXPECT_EQ(r.image.facts.containers, c.containers);
  }
  EXPECT_EQ(DescribeContainers(cases[5].containers), "ImageDisk inside gzip inside zip");
  EXPECT_EQ(DecodeImageFile(File("disk.imd.gz")).image.facts.comment, "in a box");
  // Members one after the other unpack one after the other.
  const DecodeResult twice = DecodeImageFile(File("twice.gz"));
  ASSERT_TRUE(twice.ok()) << twice.error;
  EXPECT_EQ(twice.image.raw.size(), 2 * raw.size());
}

TEST_F(Containers, AZipTakesItsOneImageAmongOtherFiles) {
  test::WriteFileBytes(dir / "disk.td0", test::MakeTeledisk({true, 4096, "", 1}, test::Td0TracksOf(raw, 1, 8)));
  test::WriteFileBytes(dir / "other.ima", raw);
  Run("printf 'Install with A:SETUP\\r\\n' > README.TXT && mkdir docs && cp README.TXT docs/"
      " && zip -q -r one.zip README.TXT docs disk.td0 && zip -q two.zip disk.td0 other.ima"
      " && zip -q -r none.zip README.TXT docs");
  const DecodeResult one = DecodeImageFile(File("one.zip"));
  ASSERT_TRUE(one.ok()) << one.error;
  EXPECT_EQ(one.image.raw, raw);
  EXPECT_EQ(one.image.facts.containers, (std::vector{ImageContainer::Zip, ImageContainer::TelediskAdvanced}));
  const DecodeResult two = DecodeImageFile(File("two.zip"));
  EXPECT_NE(two.error.find("2 of them are an image (disk.td0, other.ima)"), std::string::npos) << two.error;
  const DecodeResult none = DecodeImageFile(File("none.zip"));
  EXPECT_NE(none.error.find("none of them is an image"), std::string::npos) << none.error;
}

TEST_F(Containers, DamagedContainersGiveTheirCause) {
  test::WriteFileBytes(dir / "disk.imd", Imd(raw));
  test::WriteFileBytes(dir / "big", Bytes(kMaxImageFileBytes + 1, 0));
  Run("gzip -k disk.imd && zip -q imd.zip disk.imd && gzip -k big && zip -q big.zip big"
      " && zip -q -P secret locked.zip disk.imd");
  Bytes cutGzip = File("disk.imd.gz");
  cutGzip.resize(cutGzip.size() / 2);
  Bytes badGzip = File("disk.imd.gz");
  badGzip[badGzip.size() / 2] ^= 0xFF;
  Bytes badZip = File("imd.zip");
  badZip[100] ^= 0xFF;  // inside the packed data
  Bytes noDirectory = File("imd.zip");
  noDirectory.resize(noDirectory.size() - 30);
  Bytes badImd = File("imd.zip");
  struct Case {
    Bytes file;
    const char* why;
  } cases[] = {
      {cutGzip, "gzip: the compressed data ends too soon"},
      {badGzip, "gzip: the compressed data is damaged"},
      {File("big.gz"), "gzip: it unpacks to more than a floppy holds"},
      {File("big.zip"), "big: more than a floppy holds"},
      {File("locked.zip"), "disk.imd: encrypted"},
      {badZip, "zip: disk.imd: "},
      {noDirectory, "no central directory"},
  };
  for (const Case& c : cases) {
    const DecodeResult r = DecodeImageFile(c.file);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
  }
}

TEST(ContainerDecoder, RawBytesStayAsTheyAre) {
  const Bytes raw = test::SampleDisk(0);
  const DecodeResult r = DecodeImageFile(raw);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.image.raw, raw);
  EXPECT_TRUE(r.image.facts.containers.empty());
  EXPECT_EQ(r.image.facts.geometry.cylinders, 0u);
}

// Containers nest only so deep: a file that unpacks to itself ends.
TEST(ContainerDecoder, NestingIsBounded) {
  Bytes file = test::SampleDisk(0);
  for (int i = 0; i < 6; ++i) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "f", file);
    ASSERT_EQ(test::RunCommand("gzip " + test::ShellQuote(dir / "f")).exitCode, 0);
    file = test::ReadFileBytes(dir / "f.gz");
  }
  const DecodeResult r = DecodeImageFile(file);
  EXPECT_NE(r.error.find("nested too deep"), std::string::npos) << r.error;
}

// Hostile bytes behind every signature: each decode ends with a result, and
// no result is larger than the bound.
TEST(ContainerDecoder, RandomBytesBehindEverySignature) {
  std::mt19937 random(3);
  const Bytes heads[] = {{'I', 'M', 'D', ' '}, {'T', 'D', 0}, {'t', 'd', 0}, {0x1F, 0x8B, 8, 0},
                         {'P', 'K', 3, 4},     {'P', 'K', 5, 6}};
  for (const Bytes& head : heads) {
    for (int round = 0; round < 150; ++round) {
      Bytes file = head;
      const std::size_t n = random() % 2000;
      for (std::size_t i = 0; i < n; ++i) file.push_back(static_cast<std::uint8_t>(random() % (round % 2 ? 4 : 256)));
      const DecodeResult r = DecodeImageFile(file);
      EXPECT_LE(r.image.raw.size(), kMaxImageFileBytes);
      if (!r.ok()) {
        EXPECT_TRUE(r.image.raw.empty());
      }
    }
  }
}

}  // namespace
}  // namespace kvx
