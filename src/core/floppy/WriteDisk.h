#pragma once
// One track loop for writing the image onto a floppy, formatting and
// writing, and comparing the image with a floppy.

#include "ui/ProgressBox.h"

#include <cstdint>

namespace kvx {

class FatVolume;
struct DriveSystem;
class UserInterface;

struct WriteDiskRequest {
  std::uint8_t drive = 0;
  int kind = 0;       // 0 no formatting, 2 format each track before writing it
  int writeMode = 2;  // 0 compare, 1 tracks that hold data, 2 every track
  int checkMode = 2;  // 0 none, 1 tracks that hold data, 2 every track (compare or verify)
  bool diskCheck = true;      // look at the disk before writing
  bool* identical = nullptr;  // set true, made false when a track ends in Ignore or Abort
};

inline constexpr int kFormatTracks = 2;
inline constexpr int kWriteNothing = 0;  // compare
inline constexpr int kWriteDataTracks = 1;
inline constexpr int kWriteAllTracks = 2;

// The image is only read. True when every track was processed (Ignore
// counts as processed); false on refusal, failure or cancel.
bool WriteDisk(UserInterface& ui, DriveSystem& system, const WriteDiskRequest& request, FatVolume& image,
               const TickSource& ticks = SystemTicks);

}  // namespace kvx
