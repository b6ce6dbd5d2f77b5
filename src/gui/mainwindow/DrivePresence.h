#pragma once
// Which floppy drives A: and B: the machine has, and their types (0-5; 1 and
// 2 are 5.25-inch drives), as the drive bindings of the settings give them:
// a bound device or simulated drive, else the Linux device when it exists;
// A: always exists (a simulated drive stands in for a missing one).

#include "shell/Settings.h"

namespace kvx::gui {

struct DrivePresence {
  bool a = true;
  bool b = false;
  int typeA = 4;
  int typeB = 4;
  static DrivePresence FromSettings(const Settings& settings);
};

}  // namespace kvx::gui
