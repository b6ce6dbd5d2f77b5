#include "core/floppy/FloppyFixture.h"

#include "support/TempDir.h"

#include <filesystem>

namespace kvx::test {
namespace {

TEST(SimulatedMedium, FileKeepsEveryTrackTheProtectionAndTheSerial) {
  TempDir dir;
  SimulatedMedium medium(82);
  ASSERT_TRUE(medium.FormatAs(kRow172));
  medium.FormatTrack(81, 1, {1, 3, 5}, 3);
  medium.track(81, 1).data[700] = 0x42;
  medium.writeProtected = true;
  std::string error;
  ASSERT_TRUE(medium.Save(dir / "m.kvf", error)) << error;

  SimulatedMedium loaded;
  ASSERT_TRUE(loaded.Load(dir / "m.kvf", error)) << error;
  EXPECT_EQ(loaded.cylinders(), 82);
  EXPECT_TRUE(loaded.writeProtected);
  EXPECT_EQ(loaded.serial, medium.serial);
  for (std::uint8_t c = 0; c < 82; ++c)
    for (std::uint8_t h = 0; h < 2; ++h) {
      EXPECT_EQ(loaded.track(c, h).ids, medium.track(c, h).ids);
      EXPECT_EQ(loaded.track(c, h).data, medium.track(c, h).data);
      EXPECT_EQ(loaded.track(c, h).sizeCode, medium.track(c, h).sizeCode);
    }
  EXPECT_NE(SimulatedMedium().serial, medium.serial);
}

TEST(SimulatedMedium, DamagedFilesAreRefusedWithAReason) {
  TempDir dir;
  SimulatedMedium medium(40);
  ASSERT_TRUE(medium.FormatAs(kRow360));
  std::string error;
  ASSERT_TRUE(medium.Save(dir / "good.kvf", error));
  const std::vector<std::uint8_t> good = ReadFileBytes(dir / "good.kvf");
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"magic", [](auto& b) { b[0] = 'X'; }},
      {"version", [](auto& b) { b[8] = 9; }},
      {"no cylinders", [](auto& b) { b[11] = 0; }},
      {"too many cylinders", [](auto& b) { b[11] = 200; }},
      {"table cut", [](auto& b) { b.resize(100); }},
      {"data cut", [](auto& b) { b.resize(b.size() - 1); }},
      {"extra bytes", [](auto& b) { b.push_back(0); }},
      {"40 sectors", [](auto& b) { b[64] = 40; }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    WriteFileBytes(dir / "bad.kvf", bytes);
    SimulatedMedium loaded;
    error.clear();
    EXPECT_FALSE(loaded.Load(dir / "bad.kvf", error)) << c.what;
    EXPECT_NE(error.find("bad.kvf"), std::string::npos) << c.what;
  }
  SimulatedMedium loaded;
  EXPECT_FALSE(loaded.Load(dir / "missing.kvf", error));
}

TEST(SimulatedDrive, AnswersAsARealDriveDoes) {
  RealModeMemory memory;
  auto medium = FormattedMedium(kRow144);
  medium->FormatTrack(5, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  medium->track(6, 0) = {};
  SimulatedDrive drive(memory, 4, medium);
  std::uint8_t buffer[36 * 512];
  EXPECT_EQ(drive.ReadSectors(0, 0, 18, buffer), 0);
  EXPECT_EQ(drive.ReadSectors(0, 5, 18, buffer), 0x04) << "formatted with fewer sectors";
  EXPECT_EQ(drive.ReadSectors(0, 5, 9, buffer), 0);
  EXPECT_EQ(drive.ReadSectors(0, 6, 18, buffer), 0x02) << "unformatted";
  EXPECT_EQ(drive.ReadSectors(0, 84, 18, buffer), 0x40) << "beyond the heads' reach";
  EXPECT_EQ(drive.FormatTrack(0, 6, 22, buffer), 0x04) << "more than the density holds";
  medium->writeProtected = true;
  EXPECT_EQ(drive.WriteSectors(0, 1, 18, buffer), 0x03);
  EXPECT_EQ(drive.FormatTrack(0, 1, 18, buffer), 0x03);
  EXPECT_EQ(drive.VerifySectors(0, 1, 18), 0);
  drive.InjectFault(2, 1, 4, 0x10, 1);
  EXPECT_EQ(drive.ReadSectors(1, 2, 18, buffer), 0x10);
  EXPECT_EQ(drive.ReadSectors(1, 2, 18, buffer), 0);
  drive.Insert(nullptr);
  EXPECT_EQ(drive.ReadSectors(0, 0, 1, buffer), 0x80);
  drive.Insert(FormattedMedium(kRow144));
  EXPECT_EQ(drive.ReadSectors(0, 0, 18, buffer), 0x06) << "a medium was just put in";
  EXPECT_EQ(drive.ReadSectors(0, 0, 18, buffer), 0);

  // A 720 KB drive cannot read high-density tracks; a 360 KB drive reaches 44 cylinders.
  SimulatedDrive low(memory, 3, FormattedMedium(kRow144));
  EXPECT_EQ(low.ReadSectors(0, 0, 18, buffer), 0x02);
  SimulatedDrive narrow(memory, 1, FormattedMedium(kRow720));
  EXPECT_EQ(narrow.ReadSectors(0, 44, 9, buffer), 0x40);
  EXPECT_EQ(narrow.ReadSectors(0, 43, 9, buffer), 0);
}

TEST(SimulatedDrive, MediumFileIsLoadedPerOperationAndStoredOnRelease) {
  TempDir dir;
  const std::string path = dir / "a.kvf";
  RealModeMemory memory;
  SimulatedDrive drive(memory, 4, path);
  std::uint8_t buffer[18 * 512] = {};
  EXPECT_EQ(drive.ReadSectors(0, 0, 1, buffer), 0x80) << "no file: no medium";
  EXPECT_EQ(drive.Problem(), "");
  EXPECT_EQ(drive.Release(), "");

  SimulatedMedium medium;
  medium.FormatAs(kRow144);
  std::string error;
  ASSERT_TRUE(medium.Save(path, error));
  EXPECT_EQ(drive.ReadSectors(0, 0, 18, buffer), 0x06) << "a disk was put in";
  EXPECT_EQ(drive.ReadSectors(0, 0, 18, buffer), 0);
  std::fill(std::begin(buffer), std::end(buffer), 0x5A);
  EXPECT_EQ(drive.WriteSectors(1, 3, 18, buffer), 0);
  EXPECT_EQ(drive.Release(), "");
  SimulatedMedium stored;
  ASSERT_TRUE(stored.Load(path, error));
  EXPECT_EQ(stored.track(3, 1).data[1000], 0x5A);
  EXPECT_EQ(drive.ReadSectors(0, 0, 18, buffer), 0) << "the same medium again: no change";
  drive.Release();

  // Another medium in the same file: a disk change.
  SimulatedMedium other;
  other.FormatAs(kRow144);
  ASSERT_TRUE(other.Save(path, error));
  EXPECT_EQ(drive.ReadSectors(0, 0, 18, buffer), 0x06);
  drive.Release();

  WriteFileBytes(path, {1, 2, 3});
  EXPECT_NE(drive.Problem().find("not a usable medium file"), std::string::npos);
  EXPECT_NE(drive.Describe().find(path), std::string::npos);
}

}  // namespace
}  // namespace kvx::test
