#pragma once
// How well a format suits a drive, the diskette parameter table for a
// format (where its format gap comes from), telling the drive which medium
// to expect, and picking the drive that suits an image.

#include "floppy/DiskStatus.h"
#include "floppy/DriveContext.h"
#include "floppy/ParameterBlock.h"

#include <array>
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

// The 11-byte diskette parameter table: step rate, head load, motor-off
// delay, size code, last sector, read/write gap, data length, format gap,
// fill byte, head settle time, motor start time.
using Ddpt = std::array<std::uint8_t, 11>;
inline constexpr std::size_t kDdptFormatGap = 7;
// The table for a format of this many sectors per track.
Ddpt SelectDdpt(std::uint16_t driveType, unsigned sectorsPerTrack);

// What a drive of this type is told of a format: its geometry, the data
// rate of its density and, with `ownTable`, the format gap of its table.
MediaGeometry MediaGeometryFor(std::uint16_t driveType, const ParameterBlock& block, bool ownTable);

// Records the format and its fitness in the context and tells the drive the
// medium's geometry, with the format's own table when it is non-standard or
// ChangeAlwaysDDPT is on.
bool SetMediaType(DriveContext& context, DiskStatus& status, const ParameterBlock& block);

// Among A: and B:, the drive that suits the image (in/out: the current one).
bool ChooseDriveForImage(const DriveSystem& system, FatVolume& image, bool allowNonStandard, bool keepCurrent,
                         std::uint8_t& drive);

}  // namespace kvx
