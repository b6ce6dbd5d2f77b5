#pragma once
// The Disk menu's commands on the image held by a front end: Read disk,
// Write disk, Format and write disk, Compare disk. What each passes to
// ReadDisk and WriteDisk comes from the settings; each says what became of
// the image, and the front end brings its name, flag and counts up to date.

#include "batch/DiskTransfers.h"
#include "floppy/WriteDisk.h"
#include "shell/HeldImage.h"
#include "ui/ProgressBox.h"

#include <cstdint>
#include <functional>

namespace kvx {

class FatVolume;
struct DriveSystem;
struct Settings;
class UserInterface;

struct DiskOutcome {
  bool done = false;  // the disk was read, written, or holds the image
  // FromFloppy after a read (one floppy read), OnFloppy after a write (one
  // floppy written), Emptied after a failed read.
  HeldImage image = HeldImage::Unchanged;
};

// IgnoreRead: Tracks::WithData when on, else Tracks::All.
Tracks ReadModeFor(const Settings& settings);
// Write (format false) or Format and write (format true).
WriteDiskRequest WriteRequestFor(const Settings& settings, std::uint8_t drive, bool format);
WriteDiskRequest CompareRequestFor(const Settings& settings, std::uint8_t drive, bool* identical);

// Empties the image and reads the disk into it; refreshView (optional) shows
// the file list as soon as it can be, and the empty list after a failure.
DiskOutcome ReadDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, FatVolume& image,
                            const std::function<void()>& refreshView, const TickSource& ticks = SystemTicks);
DiskOutcome WriteDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, bool format,
                             FatVolume& image, const TickSource& ticks = SystemTicks);
// Says so when the disk and the image hold the same sectors.
DiskOutcome CompareDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, FatVolume& image,
                               const TickSource& ticks = SystemTicks);

// The floppy operations of a batch run on these drives.
DiskTransfers DriveTransfers(UserInterface& ui, DriveSystem& system);

}  // namespace kvx
