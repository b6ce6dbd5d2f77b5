#include "floppy/DriveSystem.h"

#include "floppy/DiskStatus.h"
#include "floppy/platform/DriveServices.h"

namespace kvx {

DiskStatus StatusForDosError(std::uint16_t extendedError) {
  switch (extendedError) {
    case doserr::kWriteProtected: return status::kWriteProtected;
    case doserr::kNotReady: return status::kNoDisk;
    case doserr::kCrc: return status::kCrcError;
    case doserr::kSeek:
    case doserr::kSectorNotFound: return status::kAddressMarkNotFound;
    case doserr::kGeneralFailure: return status::kControllerFailure;
    case 0: return status::kDosUnknown;
    default: return status::kDosBase + extendedError;
  }
}

void DetectDriveTypes(DriveSystem& system) {
  for (std::uint8_t drive = 0; drive < 2; ++drive) {
    const std::uint8_t type = system.services.BiosGetDriveType(drive);
    system.types[drive] = type > 4 ? 5 : type;
  }
}

std::uint16_t DriveType(const DriveSystem& system, unsigned drive) { return drive < 2 ? system.types[drive] : 0; }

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
