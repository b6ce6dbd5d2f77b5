#pragma once
// Reading a whole floppy, track by track, into the image.

#include "ui/ProgressBox.h"

#include <cstdint>
#include <functional>

namespace kvx {

class FatVolume;
struct DriveSystem;
class UserInterface;

inline constexpr int kReadDataTracks = 1;  // tracks without data are not read
inline constexpr int kReadAllTracks = 2;

// Reads the disk in `drive` into the (cleared) image. refreshView (optional)
// is called once the file system can be shown, or at the end, and once more
// after a cancelled read. True when the whole disk was read; a cancelled or
// failed read leaves the image empty.
bool ReadDisk(UserInterface& ui, DriveSystem& system, std::uint8_t drive, int readMode,
              const std::function<void()>& refreshView, FatVolume& image, const TickSource& ticks = SystemTicks);

}  // namespace kvx
