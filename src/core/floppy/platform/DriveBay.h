#pragma once
// Drives A: and B: of this host behind the one DriveServices table: each
// drive number goes to its unit; the machine state (conventional memory,
// vector 1Eh) is shared.

#include "floppy/platform/DriveServices.h"
#include "floppy/platform/DriveUnit.h"

#include <array>
#include <memory>

namespace kvx {

class DriveBay : public DriveServices {
public:
  DriveBay() = default;

  RealModeMemory& memory() { return memory_; }
  // Puts a unit in place of drive 0 or 1 (null: no drive there).
  void Install(std::uint8_t drive, std::unique_ptr<DriveUnit> unit);
  DriveUnit* unit(std::uint8_t drive) const { return drive < 2 ? units_[drive].get() : nullptr; }

  std::uint8_t BiosResetDisk(std::uint8_t drive) override;
  std::uint8_t BiosGetDriveType(std::uint8_t drive) override;
  std::uint8_t BiosReadSectors(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                               std::uint8_t* buffer) override;
  std::uint8_t BiosWriteSectors(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                                const std::uint8_t* buffer) override;
  std::uint8_t BiosVerifySectors(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                                 const std::uint8_t* buffer) override;
  std::uint8_t BiosFormatTrack(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder, std::uint8_t sectors,
                               const std::uint8_t* fields) override;
  std::uint8_t BiosSetMediaType(std::uint8_t drive, std::uint8_t highestCylinder, std::uint8_t sectors) override;
  DosResult IoctlGetDeviceParams(std::uint8_t drive, std::uint8_t* block) override;
  DosResult IoctlSetDeviceParams(std::uint8_t drive, const std::uint8_t* block) override;
  DosResult IoctlReadTrack(std::uint8_t drive, const IoctlTrackBlock& block) override;
  DosResult IoctlWriteTrack(std::uint8_t drive, const IoctlTrackBlock& block) override;
  DosResult IoctlVerifyTrack(std::uint8_t drive, const IoctlTrackBlock& block) override;
  DosResult IoctlFormatTrack(std::uint8_t drive, const IoctlTrackBlock& block) override;
  bool DosDiskFreeSpace(std::uint8_t drive, std::uint32_t& totalClusters, std::uint32_t& availableClusters) override;
  RealAddress GetVector1E() override { return memory_.vector1E; }
  void SetVector1E(RealAddress address) override { memory_.vector1E = address; }
  bool AllocateConventional(std::uint32_t size, ConventionalBlock& block) override {
    return memory_.Allocate(size, block);
  }
  void FreeConventional(std::uint16_t segment) override { memory_.Free(segment); }
  std::string DriveProblem(std::uint8_t drive) override;
  std::string ReleaseDrive(std::uint8_t drive) override;
  std::string DescribeDrive(std::uint8_t drive) override;

private:
  RealModeMemory memory_;
  std::array<std::unique_ptr<DriveUnit>, 2> units_;
};

}  // namespace kvx
