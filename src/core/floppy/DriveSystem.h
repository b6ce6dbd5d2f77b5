#pragma once
// The floppy drives of one run: the devices behind A: and B:, the drive
// type table filled at start-up, and the settings the drive layer reads
// (the working copies of UseIoCtl and UseIoCtlReadBoot).

#include "floppy/platform/DriveBay.h"
#include "shell/Settings.h"

#include <array>
#include <cstdint>
#include <string>

namespace kvx {

struct DriveSystem {
  DriveSystem(DriveBay& bay, Settings& settings) : bay(bay), settings(settings) {}
  DriveBay& bay;
  Settings& settings;
  std::array<std::uint16_t, 2> types{};  // 0 none, 1 360 KB, 2 1.2 MB, 3 720 KB, 4 1.44 MB, 5 2.88 MB
};

// Asks the devices of drives 0 and 1 what they are (above 4 counts as 5).
void DetectDriveTypes(DriveSystem& system);
// The type of drive 0 or 1; 0 for any other number.
std::uint16_t DriveType(const DriveSystem& system, unsigned drive);
// Why drive 0 or 1 cannot be used at all, in a sentence; empty when it can.
std::string DriveProblem(const DriveSystem& system, unsigned drive);

// How a format of this many sectors per track is laid out on a drive: 2 for
// 2:1 interleave, else 1.
int InterleaveFor(const DriveSystem& system, unsigned drive, unsigned sectorsPerTrack);
// Sector numbers in their physical order for 1:1 or 2:1 interleave.
std::array<std::uint8_t, 255> SectorOrder(unsigned sectors, int interleave);

}  // namespace kvx
