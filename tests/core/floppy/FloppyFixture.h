#pragma once
// Drives A: and B: as virtual drives with in-memory media, the settings the
// drive layer reads and a scripted user, for the floppy tests.

#include "floppy/DriveSystem.h"
#include "floppy/ParameterBlock.h"
#include "floppy/platform/DriveBay.h"
#include "floppy/platform/SimulatedDrive.h"
#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "shell/Settings.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kvx::test {

inline constexpr std::size_t kRow360 = 3, kRow720 = 4, kRow12 = 5, kRow144 = 6, kRow288 = 7, kRow172 = 9;

// A medium formatted in a row's format with an empty file system.
inline std::shared_ptr<SimulatedMedium> FormattedMedium(std::size_t row) {
  auto medium = std::make_shared<SimulatedMedium>();
  medium->FormatAs(row);
  return medium;
}

// A disk holding an image of a row.
inline std::shared_ptr<SimulatedMedium> DiskHolding(FatVolume& image, std::size_t row) {
  auto medium = FormattedMedium(row);
  const FormatRow& r = FormatTable[row];
  const std::uint32_t trackBytes = r.sectorsPerTrack * 512u;
  for (std::uint8_t c = 0; c < r.cylinders; ++c)
    for (std::uint8_t h = 0; h < r.heads; ++h)
      image.ReadBytes((c * r.heads + h) * trackBytes, trackBytes, medium->track({c, h}).data.data());
  return medium;
}

// The parameter block of a row's format.
inline ParameterBlock BlockOf(std::size_t row) {
  std::uint8_t sector[512] = {};
  BuildParameterBlock(row, sector);
  return ParameterBlock::FromBootSector(sector);
}

// A clock that moves 100 ms at every look, so every progress value shows.
inline std::uint32_t SteppingTicks() {
  static std::uint32_t now = 0;
  return now += 100;
}

class FloppyTest : public testing::Test {
protected:
  // Drive types of A: and B: (0: none); media start out absent.
  void Drives(std::uint8_t typeA, std::uint8_t typeB = 0) {
    bay = std::make_unique<DriveBay>();
    for (std::uint8_t d = 0; d < 2; ++d) {
      const std::uint8_t type = d == 0 ? typeA : typeB;
      sim[d] = nullptr;
      if (type == 0) continue;
      auto drive = std::make_unique<SimulatedDrive>(type);
      sim[d] = drive.get();
      bay->Install(d, std::move(drive));
    }
    system = std::make_unique<DriveSystem>(*bay, settings);
    DetectDriveTypes(*system);
  }
  // Puts a medium in a drive without the disk-change line.
  void Insert(std::uint8_t drive, std::shared_ptr<SimulatedMedium> medium) {
    sim[drive]->Insert(std::move(medium));
    sim[drive]->calls.clear();
    std::uint8_t scratch[512];
    sim[drive]->Read({0, 0}, {1, 1}, scratch);  // takes the change line
    sim[drive]->calls.clear();
  }
  // An image of a row with a few files.
  void MakeImage(ImageStore& image, std::size_t row, int files = 2) {
    ASSERT_TRUE(CreateEmptyImage(image, row));
    ImageBuilder build(image);
    for (int i = 0; i < files; ++i)
      build.AddFile(0, "FILE" + std::to_string(i) + ".TXT", std::string(3000 + 700 * i, static_cast<char>('a' + i)));
    image.imagePresent = true;
    image.fileSystemReady = true;
  }
  // Whether the drives are as they were before any operation: released,
  // with no geometry of ours in force.
  void ExpectDrivesGivenBack() {
    for (SimulatedDrive* drive : sim) {
      if (drive) {
        EXPECT_FALSE(drive->geometry().has_value());
      }
    }
  }
  std::vector<std::uint8_t> Bytes(FatVolume& image) {
    std::vector<std::uint8_t> out(image.imageSize);
    image.ReadBytes(0, image.imageSize, out.data());
    return out;
  }

  Settings settings;
  ScriptedUserInterface ui;
  std::unique_ptr<DriveBay> bay;
  std::unique_ptr<DriveSystem> system;
  SimulatedDrive* sim[2] = {nullptr, nullptr};
};

}  // namespace kvx::test
