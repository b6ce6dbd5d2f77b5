#include "check/CheckImage.h"

#include "image/ImageStore.h"
#include "image/LongNames.h"
#include "image/NewImage.h"
#include "image/TreeWalk.h"
#include "support/ImageBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace kvx {
namespace {

using test::ImageBuilder;
using test::RawEntry;

std::vector<FindingKind> Kinds(const std::vector<Finding>& findings) {
  std::vector<FindingKind> kinds;
  for (const Finding& f : findings) kinds.push_back(f.kind);
  return kinds;
}

bool Has(const std::vector<Finding>& findings, FindingKind kind) {
  const auto kinds = Kinds(findings);
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

class CheckImageTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(CreateEmptyImage(image, 6)); }

  // The bytes of a file of the repaired image, by its path from the root.
  std::string Content(const std::string& path) {
    EXPECT_TRUE(image.EnsureTree()) << image.TreeStatus().Text();
    KeepCurrentDirectory back(image);
    image.ChangeDirectory(DirectoryMove::Root);
    std::size_t from = 1;
    for (std::size_t cut; (cut = path.find('\\', from)) != std::string::npos; from = cut + 1)
      if (!image.ChangeDirectoryByName(path.substr(from, cut - from))) return "(no directory)";
    const int index = image.FindByName(path.substr(from));
    if (index < 0) return "(missing)";
    const DirNode& node = (*image.currentNodes)[index];
    std::uint32_t length = node.size;
    std::vector<std::uint8_t> bytes;
    if (length != 0 && !image.ReadChain(node.cluster, length, bytes)) return "(unreadable)";
    return std::string(bytes.begin(), bytes.end());
  }

  ImageStore image;
  ImageBuilder build{image};
};

TEST_F(CheckImageTest, SoundImageIsClean) {
  build.AddFile(0, "A.TXT", std::string(1500, 'a'));
  const std::uint16_t dir = build.AddDirectory(0, "DIR");
  build.AddFile(dir, "B.TXT", "b");
  const CheckReport report = CheckImage(image);
  EXPECT_TRUE(report.status.ok());
  EXPECT_TRUE(report.findings.empty()) << report.findings.front().text;
  const RepairReport repair = RepairImage(image);
  EXPECT_TRUE(repair.actions.empty());
}

TEST_F(CheckImageTest, NoFat12VolumeIsRefusedWithItsCause) {
  std::vector<std::uint8_t> zeros(512, 0);
  image.WriteBytes(0, 512, zeros.data());
  image.Init();
  image.imagePresent = image.fileSystemReady = true;
  const CheckReport report = CheckImage(image);
  EXPECT_EQ(report.status.cause(), Cause::NotAnImage);
  const RepairReport repair = RepairImage(image);
  EXPECT_EQ(repair.status.cause(), Cause::NotAnImage);
  EXPECT_TRUE(repair.actions.empty());
}

TEST_F(CheckImageTest, CrossLinkedFilesEachKeepTheirBytes) {
  const std::string a(2000, 'a');
  const std::uint16_t first = build.AddFile(0, "A.TXT", a);
  build.AddRaw(0, RawEntry("B.TXT", 0x20, first, 2000));
  const CheckReport report = CheckImage(image);
  EXPECT_EQ(Kinds(report.findings), std::vector<FindingKind>{FindingKind::CrossLinked});
  EXPECT_EQ(report.findings[0].place.path, "\\b.txt");
  EXPECT_EQ(report.findings[0].place.slot, 1u);

  const RepairReport repair = RepairImage(image);
  EXPECT_TRUE(repair.remaining.empty()) << repair.remaining.front().text;
  ASSERT_EQ(repair.actions.size(), 1u);
  EXPECT_EQ(repair.actions[0].text, "gave \\b.txt its own copy of 4 shared clusters");
  EXPECT_EQ(Content("\\A.TXT"), a);
  EXPECT_EQ(Content("\\B.TXT"), a);
}

TEST_F(CheckImageTest, CrossLinkWithNoFreeClusterIsLeftAndSaysWhy) {
  const std::uint16_t first = build.AddFile(0, "A.TXT", "a");
  build.AddRaw(0, RawEntry("B.TXT", 0x20, first, 1));
  // Every other cluster in use by one big file.
  const std::uint32_t free = image.FreeClusterCount();
  build.AddRaw(0, RawEntry("BIG.DAT", 0x20, build.AllocateChain(free), free * image.clusterBytes));
  const RepairReport repair = RepairImage(image);
  ASSERT_EQ(repair.refused.size(), 1u);
  EXPECT_NE(repair.refused[0].find("The image is full"), std::string::npos) << repair.refused[0];
  EXPECT_TRUE(Has(repair.remaining, FindingKind::CrossLinked));
}

TEST_F(CheckImageTest, SoundTableCopyIsTheOneThatAgreesWithTheTree) {
  const std::string content(5000, 'x');
  const std::uint16_t first = build.AddFile(0, "A.TXT", content);
  // The first copy loses the file's chain; the second keeps it.
  std::vector<std::uint8_t> zero(image.fatBytes, 0);
  std::vector<std::uint16_t> damaged = image.fat;
  for (std::uint16_t c = first; c < first + 10; ++c) damaged[c] = kFatFree;
  const auto bytes = EncodeFat(damaged, image.fatBytes, true);
  image.WriteBytes(image.fatStart, image.fatBytes, bytes.data());
  const CheckReport report = CheckImage(image);
  ASSERT_EQ(Kinds(report.findings), std::vector<FindingKind>{FindingKind::FatCopiesDiffer});
  EXPECT_NE(report.findings[0].text.find("copy 2 agrees"), std::string::npos) << report.findings[0].text;
  const RepairReport repair = RepairImage(image);
  EXPECT_EQ(repair.actions[0].text, "copied FAT copy 2 over the other copies");
  EXPECT_TRUE(repair.remaining.empty());
  EXPECT_EQ(Content("\\A.TXT"), content);
}

TEST_F(CheckImageTest, MissingDotEntriesAreRebuiltAndTheEntryThereMoves) {
  // A subdirectory whose first two slots hold a file and nothing else.
  const std::uint16_t dir = build.AllocateChain(1);
  std::vector<std::uint8_t> zeros(image.clusterBytes, 0);
  image.WriteBytes(image.ClusterOffset(dir), image.clusterBytes, zeros.data());
  build.AddRaw(0, RawEntry("DIR", 0x10, dir));
  build.AddFile(dir, "IN.TXT", "inside");
  const CheckReport report = CheckImage(image);
  EXPECT_EQ(Kinds(report.findings), (std::vector<FindingKind>{FindingKind::DotMissing, FindingKind::DotMissing}));
  const RepairReport repair = RepairImage(image);
  EXPECT_TRUE(repair.remaining.empty()) << repair.remaining.front().text;
  EXPECT_EQ(Content("\\DIR\\IN.TXT"), "inside");
  ASSERT_TRUE(image.ChangeDirectoryByName("DIR"));
  EXPECT_TRUE((*image.currentNodes)[0].IsDot());
  EXPECT_TRUE((*image.currentNodes)[1].IsDotDot());
}

TEST_F(CheckImageTest, InvalidNamesAreRenamedApartFromTheirNeighbours) {
  build.AddFile(0, "A_B.TXT", "taken");
  build.AddFile(0, "A?B.TXT", "renamed");
  const RepairReport repair = RepairImage(image);
  ASSERT_EQ(repair.actions.size(), 1u);
  EXPECT_EQ(repair.actions[0].text, "renamed \\a?b.txt to \\a_b~1.txt");
  EXPECT_EQ(Content("\\A_B.TXT"), "taken");
  EXPECT_EQ(Content("\\A_B~1.TXT"), "renamed");
}

TEST_F(CheckImageTest, RepairedLongNameKeepsItsNameAfterARename) {
  // A long-name entry for "x:y" before an invalid short name.
  std::array<std::uint8_t, 11> shortName;
  std::memcpy(shortName.data(), "X:Y        ", 11);
  for (const RawEntry32& e : LongNameEntries(u"Long name", shortName.data()))
    build.AddRaw(0, std::vector<std::uint8_t>(e.begin(), e.end()));
  build.AddRaw(0, RawEntry("X:Y        ", 0x20));
  const RepairReport repair = RepairImage(image);
  EXPECT_TRUE(repair.remaining.empty()) << repair.remaining.front().text;
  EXPECT_EQ(Content("\\Long name"), "");
}

TEST_F(CheckImageTest, LostChainsAreSavedUnderFound) {
  const std::uint16_t lost = build.AllocateChain(3);
  const std::string bytes(3 * image.clusterBytes, 'L');
  image.WriteChain(lost, static_cast<std::uint32_t>(bytes.size()), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  const CheckReport report = CheckImage(image);
  ASSERT_EQ(Kinds(report.findings), std::vector<FindingKind>{FindingKind::LostClusters});
  EXPECT_EQ(report.findings[0].text, "3 clusters (1536 bytes) in 1 chains belong to no file: their space is lost");
  const RepairReport repair = RepairImage(image);
  EXPECT_TRUE(repair.remaining.empty());
  EXPECT_EQ(Content("\\FOUND.000\\FILE0000.CHK"), bytes);
  // With recovery off, the clusters are freed instead.
  const std::uint16_t again = build.AllocateChain(2);
  (void)again;
  RepairOptions free;
  free.recoverLost = false;
  const RepairReport freed = RepairImage(image, free);
  ASSERT_EQ(freed.actions.size(), 1u);
  EXPECT_EQ(freed.actions[0].text, "freed 2 lost clusters");
}

}  // namespace
}  // namespace kvx
