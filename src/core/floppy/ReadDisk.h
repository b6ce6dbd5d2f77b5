#pragma once
// Reading a whole floppy, track by track, into the image.

#include "ui/ProgressBox.h"

#include <cstdint>
#include <functional>

namespace kvx {

class FatVolume;
struct DriveSystem;
class UserInterface;

// Which tracks a disk loop reads, writes or checks. The values are those
// of the settings and the batch engine.
enum class Tracks : int { None = 0, WithData = 1, All = 2 };

// Reads the disk in `drive` into the (cleared) image: every track, or with
// Tracks::WithData only those that hold data. refreshView (optional) is
// called once the file system can be shown, or at the end, and once more
// after a cancelled read. True when the whole disk was read; a cancelled or
// failed read leaves the image empty.
bool ReadDisk(UserInterface& ui, DriveSystem& system, std::uint8_t drive, Tracks readMode,
              const std::function<void()>& refreshView, FatVolume& image, const TickSource& ticks = SystemTicks);

}  // namespace kvx
