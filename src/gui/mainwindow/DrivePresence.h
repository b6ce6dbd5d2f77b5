#pragma once
// The main window's view of drives A: and B: as the floppy layer detected
// them: a drive exists when its type is not 0; types 1 and 2 are
// 5.25-inch drives, 3 to 5 are 3.5-inch ones.

#include "floppy/DriveSystem.h"

#include <cstdint>

namespace kvx::gui {

struct DrivePresence {
  bool a = false;
  bool b = false;
  std::uint16_t typeA = 0;
  std::uint16_t typeB = 0;

  static DrivePresence FromTypes(const DriveSystem& system);
  bool Exists(unsigned drive) const { return drive == 0 ? a : drive == 1 && b; }
  // A 5.25-inch drive (its toolbar picture is the large diskette).
  bool FiveAndAQuarter(unsigned drive) const;
};

}  // namespace kvx::gui
