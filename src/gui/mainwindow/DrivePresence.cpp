#include "mainwindow/DrivePresence.h"

#include <filesystem>

namespace kvx::gui {

DrivePresence DrivePresence::FromSettings(const Settings& settings) {
  auto present = [](const std::optional<std::string>& binding, const char* device) {
    if (binding) return !binding->empty();
    std::error_code ec;
    return std::filesystem::exists(device, ec);
  };
  DrivePresence drives;
  drives.a = !settings.driveA || !settings.driveA->empty();
  drives.b = present(settings.driveB, "/dev/fd1");
  return drives;
}

}  // namespace kvx::gui
