#pragma once
// What the disk commands share: drives A: and B: from the settings file or
// --drive-a / --drive-b, the settings the drive layer reads, and drive
// letters on the command line.

#include "Command.h"

#include "floppy/DiskCommands.h"
#include "floppy/DriveSystem.h"
#include "image/ImageStore.h"
#include "floppy/platform/DriveBay.h"
#include "shell/Settings.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvx::cli {

// --drive-a D and --drive-b D: a device, sim:FILE, or "" for none.
options::OptionGroup DriveOptions();

// The drives of one command.
struct Drives {
  Settings settings;
  DriveBay bay;
  std::unique_ptr<DriveSystem> system;
};

// Reads the settings and binds A: and B:; prints why not and returns false.
bool SetUpDrives(Context& ctx, const Arguments& args, Drives& drives);
// "A:", "a", "B:" -> 0 or 1; false for anything else.
bool ParseDriveLetter(const std::string& text, std::uint8_t& drive);

}  // namespace kvx::cli
