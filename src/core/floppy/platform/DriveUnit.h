#pragma once
// One floppy drive of the host: what a backend (simulated drive, Linux
// floppy driver) carries out. The DOS device-control calls have default
// forms built on the BIOS-style operations; a backend may do better.

#include "floppy/platform/DriveServices.h"

#include <array>
#include <cstdint>
#include <string>

namespace kvx {

class DriveUnit {
public:
  explicit DriveUnit(RealModeMemory& memory) : memory_(memory) {}
  virtual ~DriveUnit() = default;
  DriveUnit(const DriveUnit&) = delete;
  DriveUnit& operator=(const DriveUnit&) = delete;

  virtual std::uint8_t Reset() = 0;
  virtual std::uint8_t Type() = 0;  // 0 none, 1-5
  virtual std::uint8_t ReadSectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                                   std::uint8_t* buffer) = 0;
  virtual std::uint8_t WriteSectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                                    const std::uint8_t* buffer) = 0;
  virtual std::uint8_t VerifySectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count) = 0;
  virtual std::uint8_t FormatTrack(std::uint8_t head, std::uint8_t cylinder, std::uint8_t sectors,
                                   const std::uint8_t* fields) = 0;
  virtual std::uint8_t SetMediaType(std::uint8_t highestCylinder, std::uint8_t sectors) = 0;

  virtual DosResult GetDeviceParams(std::uint8_t* block);
  virtual DosResult SetDeviceParams(const std::uint8_t* block);
  virtual DosResult ReadTrack(const IoctlTrackBlock& block);
  virtual DosResult WriteTrack(const IoctlTrackBlock& block);
  virtual DosResult VerifyTrack(const IoctlTrackBlock& block);
  virtual DosResult FormatTrackDos(const IoctlTrackBlock& block);
  // Reads the boot sector and the allocation table from the disk.
  virtual bool DiskFreeSpace(std::uint32_t& totalClusters, std::uint32_t& availableClusters);

  virtual std::string Problem() = 0;
  // Empty, or why the drive could not be given back.
  virtual std::string Release() = 0;
  virtual std::string Describe() = 0;

  // The device-parameter block in force (the drive's defaults until set).
  const std::array<std::uint8_t, devparams::kBytes>& deviceParams();

protected:
  // A device-parameter block was set: prepare the media it describes.
  virtual std::uint8_t ApplyDeviceParams(const std::uint8_t* block) {
    (void)block;
    return 0;
  }
  RealModeMemory& memory_;

private:
  std::array<std::uint8_t, devparams::kBytes> deviceParams_{};
  bool deviceParamsKnown_ = false;
};

// The DOS extended error a device driver reports for a BIOS status.
std::uint16_t DosErrorForStatus(std::uint8_t status);
// The drive's own parameters as DOS reports them (type 1-5).
void DefaultDeviceParams(std::uint8_t driveType, std::uint8_t* block);
// Standard geometry of a drive type's own media.
struct NativeFormat {
  std::uint8_t cylinders, sectors;
  const char* name;
};
NativeFormat NativeFormatFor(std::uint8_t driveType);
// "5.25\" 360 KB", ... for types 0-5.
const char* DriveTypeName(std::uint8_t driveType);

}  // namespace kvx
