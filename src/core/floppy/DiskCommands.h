#pragma once
// The Disk menu's commands on the current image: Read disk, Write disk,
// Format and write disk, Compare disk. What each passes to ReadDisk and
// WriteDisk comes from the settings; afterwards the image's name, modified
// flag and counters are brought up to date.

#include "floppy/WriteDisk.h"
#include "ui/ProgressBox.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kvx {

class FatVolume;
struct DriveSystem;
struct RunCounters;
struct Settings;
class UserInterface;

// What the main window keeps with its one image.
struct CurrentImage {
  FatVolume& image;
  std::string& name;  // its file; empty for an untitled image
  bool& modified;
  std::uint32_t& savedCount;
  std::uint32_t& writtenCount;
  RunCounters& run;  // floppies read and written this run
};

// The window's parts the commands call; each may be left empty.
struct DiskCommandHooks {
  std::function<bool()> askSaveIfModified;  // false: do not go on
  std::function<void()> refreshView;
  std::function<void()> updateTitle;
  std::function<void()> enableLabelBox;
};

// IgnoreRead: Tracks::WithData when on, else Tracks::All.
Tracks ReadModeFor(const Settings& settings);
// Write (format false) or Format and write (format true).
WriteDiskRequest WriteRequestFor(const Settings& settings, std::uint8_t drive, bool format);
WriteDiskRequest CompareRequestFor(const Settings& settings, std::uint8_t drive, bool* identical);

bool ReadDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, CurrentImage& current,
                     const DiskCommandHooks& hooks, const TickSource& ticks = SystemTicks);
bool WriteDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, bool format, CurrentImage& current,
                      const DiskCommandHooks& hooks, const TickSource& ticks = SystemTicks);
// True when the disk and the image hold the same sectors.
bool CompareDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, CurrentImage& current,
                        const TickSource& ticks = SystemTicks);

}  // namespace kvx
