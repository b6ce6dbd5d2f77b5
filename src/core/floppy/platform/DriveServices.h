#pragma once
// The platform operations of the drive layer: the PC BIOS diskette services
// and the DOS device-control calls as the drive logic sees them, with drive
// numbers 0 (A:) and 1 (B:). Every BIOS operation returns the BIOS status
// byte (0 success); the DOS calls return success or the extended error.

#include "floppy/platform/RealModeMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx {

// The block of the DOS read/write/verify/format track calls.
struct IoctlTrackBlock {
  std::uint8_t special = 0;
  std::uint16_t head = 0;
  std::uint16_t cylinder = 0;
  std::uint16_t firstSector = 0;  // zero-based
  std::uint16_t sectors = 0;
  std::uint8_t* buffer = nullptr;  // null for a format
};

struct DosResult {
  bool ok = true;
  std::uint16_t extendedError = 0;  // of a failed call; may be 0
  static DosResult Failed(std::uint16_t error) { return {false, error}; }
};

// DOS extended errors the drive layer knows by number.
namespace doserr {
inline constexpr std::uint16_t kInvalidFunction = 1;
inline constexpr std::uint16_t kWriteProtected = 19;
inline constexpr std::uint16_t kNotReady = 21;
inline constexpr std::uint16_t kCrc = 23;
inline constexpr std::uint16_t kSeek = 25;
inline constexpr std::uint16_t kSectorNotFound = 27;
inline constexpr std::uint16_t kGeneralFailure = 31;
inline constexpr std::uint16_t kInvalidDiskChange = 34;
}  // namespace doserr

// The DOS device-parameter block (function 440Dh, 60h/40h).
namespace devparams {
inline constexpr std::size_t kBytes = 1024;
inline constexpr std::size_t kSpecial = 0;      // special-functions byte
inline constexpr std::size_t kDeviceType = 1;
inline constexpr std::size_t kAttributes = 2;   // 16-bit
inline constexpr std::size_t kCylinders = 4;    // 16-bit
inline constexpr std::size_t kMediaType = 6;
inline constexpr std::size_t kBpb = 7;          // boot sector bytes 0x0B-0x1D
inline constexpr std::size_t kBpbBytes = 19;
inline constexpr std::size_t kLayoutCount = 38; // 16-bit sectors in the track layout
inline constexpr std::size_t kLayout = 40;      // 4 bytes per sector: number, size
inline constexpr std::size_t kMaxLayout = (kBytes - kLayout) / 4;
// Special-function bits.
inline constexpr std::uint8_t kUseCurrentBpb = 0x01;
inline constexpr std::uint8_t kLayoutOnly = 0x02;
inline constexpr std::uint8_t kSameSizeSectors = 0x04;
}  // namespace devparams

class DriveServices {
public:
  virtual ~DriveServices() = default;

  virtual std::uint8_t BiosResetDisk(std::uint8_t drive) = 0;
  // BL of function 08h: the drive type, 0 when there is no drive.
  virtual std::uint8_t BiosGetDriveType(std::uint8_t drive) = 0;
  // count sectors from sector 1 of one track.
  virtual std::uint8_t BiosReadSectors(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder,
                                       std::uint8_t count, std::uint8_t* buffer) = 0;
  virtual std::uint8_t BiosWriteSectors(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder,
                                        std::uint8_t count, const std::uint8_t* buffer) = 0;
  virtual std::uint8_t BiosVerifySectors(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder,
                                         std::uint8_t count, const std::uint8_t* buffer) = 0;
  // fields: 4 bytes per sector (cylinder, head, sector number, size code).
  virtual std::uint8_t BiosFormatTrack(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder,
                                       std::uint8_t sectors, const std::uint8_t* fields) = 0;
  virtual std::uint8_t BiosSetMediaType(std::uint8_t drive, std::uint8_t highestCylinder,
                                        std::uint8_t sectors) = 0;

  // block: devparams::kBytes bytes.
  virtual DosResult IoctlGetDeviceParams(std::uint8_t drive, std::uint8_t* block) = 0;
  virtual DosResult IoctlSetDeviceParams(std::uint8_t drive, const std::uint8_t* block) = 0;
  virtual DosResult IoctlReadTrack(std::uint8_t drive, const IoctlTrackBlock& block) = 0;
  virtual DosResult IoctlWriteTrack(std::uint8_t drive, const IoctlTrackBlock& block) = 0;
  virtual DosResult IoctlVerifyTrack(std::uint8_t drive, const IoctlTrackBlock& block) = 0;
  // Formats with the track layout of the last IoctlSetDeviceParams.
  virtual DosResult IoctlFormatTrack(std::uint8_t drive, const IoctlTrackBlock& block) = 0;
  // Clusters of the disk's file system; false when it cannot be read.
  virtual bool DosDiskFreeSpace(std::uint8_t drive, std::uint32_t& totalClusters,
                                std::uint32_t& availableClusters) = 0;

  virtual RealAddress GetVector1E() = 0;
  virtual void SetVector1E(RealAddress address) = 0;
  virtual bool AllocateConventional(std::uint32_t size, ConventionalBlock& block) = 0;
  virtual void FreeConventional(std::uint16_t segment) = 0;

  // What this host adds. Why a drive cannot be used at all (no such device,
  // no permission), in a sentence; empty when it can.
  virtual std::string DriveProblem(std::uint8_t drive) = 0;
  // End of a disk operation: the drive goes back to the host as it was
  // (media parameters back to detection, device closed, medium stored).
  // Why that failed, empty when it did not.
  virtual std::string ReleaseDrive(std::uint8_t drive) = 0;
  // What a drive is, for people: "/dev/fd0", "virtual, medium FILE", "none".
  virtual std::string DescribeDrive(std::uint8_t drive) = 0;
};

}  // namespace kvx
