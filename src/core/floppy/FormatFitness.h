#pragma once
// How well a format suits a drive, the diskette parameter table for a
// format, telling the drive which media to expect, and picking the drive
// that suits an image.

#include "floppy/DiskStatus.h"
#include "floppy/DriveContext.h"
#include "floppy/ParameterBlock.h"

#include <cstdint>

namespace kvx {

class FatVolume;

// FormatFit values.
inline constexpr std::uint16_t kFitUnsupported = 0;
inline constexpr std::uint16_t kFitNonStandard = 1;
inline constexpr std::uint16_t kFitStandard = 2;

// By the drive type's table of own and possible formats.
std::uint16_t ClassifyFormat(const DriveSystem& system, unsigned drive, std::uint32_t cylinders,
                             std::uint32_t sectorsPerTrack, std::uint32_t heads);
// For the format of a parameter block.
std::uint16_t ClassifyImageFormat(const DriveSystem& system, unsigned drive, const ParameterBlock& block);
// Drive kCurrentDrive stands for the context's drive.
std::uint16_t ClassifyImageFormat(const DriveContext& context, unsigned drive, const ParameterBlock& block);

// The diskette parameter table for a format of this many sectors per track.
Ddpt SelectDdpt(std::uint16_t driveType, unsigned sectorsPerTrack);

// Records the format and its fitness in the context, loads the format's own
// table when needed and announces the media to the drive (device parameters
// on the DOS path, else the BIOS media call).
bool SetMediaType(DriveContext& context, DiskStatus& status, const ParameterBlock& block);

// Among A: and B:, the drive that suits the image (in/out: the current one).
bool ChooseDriveForImage(const DriveSystem& system, FatVolume& image, bool allowNonStandard, bool keepCurrent,
                         std::uint8_t& drive);

}  // namespace kvx
