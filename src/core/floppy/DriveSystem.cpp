#include "floppy/DriveSystem.h"

namespace kvx {

void DetectDriveTypes(DriveSystem& system) {
  for (std::uint8_t drive = 0; drive < 2; ++drive) {
    FloppyDevice* device = system.bay.device(drive);
    const std::uint8_t type = device ? device->Identify().type : 0;
    system.types[drive] = type > 4 ? 5 : type;
  }
}

std::uint16_t DriveType(const DriveSystem& system, unsigned drive) { return drive < 2 ? system.types[drive] : 0; }

std::string DriveProblem(const DriveSystem& system, unsigned drive) {
  FloppyDevice* device = drive < 2 ? system.bay.device(static_cast<std::uint8_t>(drive)) : nullptr;
  if (!device) return std::string("there is no drive ") + static_cast<char>('A' + (drive & 1)) + ":";
  return device->Identify().problem;
}

int InterleaveFor(const DriveSystem& system, unsigned drive, unsigned sectorsPerTrack) {
  if (sectorsPerTrack >= 21) return 2;
  const std::uint16_t type = DriveType(system, drive);
  if (type == 4 || type == 5) return 1;
  return sectorsPerTrack < 18 ? 1 : 2;
}

std::array<std::uint8_t, 255> SectorOrder(unsigned sectors, int interleave) {
  std::array<std::uint8_t, 255> order{};
  if (sectors > order.size()) sectors = order.size();
  for (unsigned i = 0; i < sectors; ++i) order[i] = static_cast<std::uint8_t>(i + 1);
  if (interleave == 2) {
    // Even positions take 1, 2, 3, ...; odd positions the numbers after them.
    const unsigned evens = (sectors + 1) / 2;
    for (unsigned i = 0; i < sectors; ++i)
      order[i] = static_cast<std::uint8_t>(i % 2 == 0 ? i / 2 + 1 : evens + i / 2 + 1);
  }
  return order;
}

}  // namespace kvx
