#pragma once
// Which device stands behind drives A: and B: (settings keys DriveA and
// DriveB): a device path such as /dev/fd0, "sim:FILE" for a virtual drive
// whose medium is FILE ("sim-720K:FILE" and the like for other drive
// types), or empty for no drive. Without a setting: the Linux device when it
// exists; otherwise A: is a virtual 1.44 MB drive with its medium in the
// data directory, and B: has none.

#include "floppy/platform/DriveBay.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kvx {

struct DriveBinding {
  enum class Kind { None, Device, Simulated };
  Kind kind = Kind::None;
  std::string path;          // device or medium file
  std::uint8_t simulatedType = 4;
  bool byDefault = false;    // no setting chose it
};

// Parses a setting value; false with a reason for a value that names nothing usable.
bool ParseDriveBinding(const std::string& value, DriveBinding& binding, std::string& error);
// The binding for drive 0 or 1 from its setting (absent: the default).
bool BindingFor(const std::optional<std::string>& setting, std::uint8_t drive, DriveBinding& binding,
                std::string& error);
// $XDG_DATA_HOME/kavornix/drive-a.kvf (default ~/.local/share/kavornix/...).
std::string DefaultMediumPath();
// The device for a binding; null for none.
std::unique_ptr<FloppyDevice> MakeDevice(const DriveBinding& binding);
// Binds A: and B: of the bay as the settings say; false with a reason for a
// setting that names nothing usable (that drive is then left empty).
bool InstallDrives(DriveBay& bay, const std::optional<std::string>& driveA, const std::optional<std::string>& driveB,
                   std::string& error);
// Drive type for a name such as "1.44M", "720K" (0 when unknown).
std::uint8_t DriveTypeForName(const std::string& name);

}  // namespace kvx
