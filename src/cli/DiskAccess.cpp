#include "DiskAccess.h"

#include "floppy/DriveBinding.h"

#include <cctype>

namespace kvx::cli {

options::OptionGroup DriveOptions() {
  const std::string binding =
      " for this command: a device such as /dev/fd0, sim:FILE for a virtual 1.44 MB drive whose medium is "
      "FILE (sim-360K:FILE, sim-1.2M:, sim-720K:, sim-2.88M: for the other drive types; see the sim "
      "command), or \"\" for none. Default: the ";
  return {"Drives",
          {{.name = "--drive-a", .value = "D",
            .help = "the device behind A:" + binding + "DriveA setting, else /dev/fd0 when it exists, else a "
                    "virtual 1.44 MB drive (see the drives command)",
            .kind = options::ValueKind::kFile},
           {.name = "--drive-b", .value = "D",
            .help = "the device behind B:" + binding + "DriveB setting, else /dev/fd1 when it exists",
            .kind = options::ValueKind::kFile}}};
}

bool ParseDriveLetter(const std::string& text, std::uint8_t& drive) {
  if (text.empty() || text.size() > 2 || (text.size() == 2 && text[1] != ':')) return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (letter != 'A' && letter != 'B') return false;
  drive = static_cast<std::uint8_t>(letter - 'A');
  return true;
}

bool SetUpDrives(Context& ctx, const Arguments& args, Drives& drives) {
  drives.settings = ctx.settings;
  if (auto a = args.Value("--drive-a")) drives.settings.driveA = *a;
  if (auto b = args.Value("--drive-b")) drives.settings.driveB = *b;
  std::string error;
  if (!InstallDrives(drives.bay, drives.settings.driveA, drives.settings.driveB, error)) {
    ctx.Fail(error);
    return false;
  }
  drives.system = std::make_unique<DriveSystem>(drives.bay, drives.settings);
  DetectDriveTypes(*drives.system);
  return true;
}

}  // namespace kvx::cli
