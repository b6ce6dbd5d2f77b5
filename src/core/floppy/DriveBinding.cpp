#include "floppy/DriveBinding.h"

#include "floppy/platform/LinuxFloppyDrive.h"
#include "floppy/platform/SimulatedDrive.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace kvx {

namespace {
constexpr const char* kDevices[2] = {"/dev/fd0", "/dev/fd1"};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

std::uint8_t DriveTypeForName(const std::string& name) {
  const std::string n = Upper(name);
  if (n == "360K" || n == "360KB") return 1;
  if (n == "1.2M" || n == "1.2MB" || n == "1200K") return 2;
  if (n == "720K" || n == "720KB") return 3;
  if (n == "1.44M" || n == "1.44MB" || n == "1440K") return 4;
  if (n == "2.88M" || n == "2.88MB" || n == "2880K") return 5;
  return 0;
}

bool ParseDriveBinding(const std::string& value, DriveBinding& binding, std::string& error) {
  binding = {};
  if (value.empty()) return true;
  if (value.rfind("sim", 0) == 0) {
    const std::size_t colon = value.find(':');
    if (colon != std::string::npos) {
      std::string type = value.substr(3, colon - 3);
      binding.kind = DriveBinding::Kind::Simulated;
      binding.path = value.substr(colon + 1);
      if (!type.empty()) {
        if (type[0] != '-' || (binding.simulatedType = DriveTypeForName(type.substr(1))) == 0) {
          binding = {};
          error = "unknown virtual drive type in " + value + " (use sim:FILE or sim-720K:FILE, sim-1.2M:FILE, ...)";
          return false;
        }
      }
      if (binding.path.empty()) {
        binding = {};
        error = "a virtual drive needs its medium file: sim:FILE";
        return false;
      }
      return true;
    }
  }
  binding.kind = DriveBinding::Kind::Device;
  binding.path = value;
  return true;
}

std::string DefaultMediumPath() {
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) base = data;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
  else base = ".";
  return base + "/kavornix/drive-a.kvf";
}

bool BindingFor(const std::optional<std::string>& setting, std::uint8_t drive, DriveBinding& binding,
                std::string& error) {
  if (setting) return ParseDriveBinding(*setting, binding, error);
  binding = {};
  binding.byDefault = true;
  std::error_code ec;
  if (drive < 2 && std::filesystem::exists(kDevices[drive], ec)) {
    binding.kind = DriveBinding::Kind::Device;
    binding.path = kDevices[drive];
  } else if (drive == 0) {
    binding.kind = DriveBinding::Kind::Simulated;
    binding.path = DefaultMediumPath();
  }
  return true;
}

std::unique_ptr<FloppyDevice> MakeDevice(const DriveBinding& binding) {
  switch (binding.kind) {
    case DriveBinding::Kind::Device: return std::make_unique<LinuxFloppyDrive>(binding.path);
    case DriveBinding::Kind::Simulated: return std::make_unique<SimulatedDrive>(binding.simulatedType, binding.path);
    default: return nullptr;
  }
}

bool InstallDrives(DriveBay& bay, const std::optional<std::string>& driveA, const std::optional<std::string>& driveB,
                   std::string& error) {
  bool ok = true;
  for (std::uint8_t d = 0; d < 2; ++d) {
    DriveBinding binding;
    std::string why;
    if (!BindingFor(d == 0 ? driveA : driveB, d, binding, why)) {
      error = std::string("drive ") + static_cast<char>('A' + d) + ": " + why;
      ok = false;
    }
    bay.Install(d, MakeDevice(binding));
  }
  return ok;
}

}  // namespace kvx
