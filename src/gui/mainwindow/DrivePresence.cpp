#include "mainwindow/DrivePresence.h"

namespace kvx::gui {

DrivePresence DrivePresence::FromTypes(const DriveSystem& system) {
  DrivePresence drives;
  drives.typeA = DriveType(system, 0);
  drives.typeB = DriveType(system, 1);
  drives.a = drives.typeA != 0;
  drives.b = drives.typeB != 0;
  return drives;
}

bool DrivePresence::FiveAndAQuarter(unsigned drive) const {
  const std::uint16_t type = drive == 0 ? typeA : drive == 1 ? typeB : 0;
  return type == 1 || type == 2;
}

}  // namespace kvx::gui
