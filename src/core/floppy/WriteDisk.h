#pragma once
// One track loop for writing the image onto a floppy, formatting and
// writing, and comparing the image with a floppy.

#include "floppy/ReadDisk.h"
#include "ui/ProgressBox.h"

#include <cstdint>

namespace kvx {

class FatVolume;
struct DriveSystem;
class UserInterface;

struct WriteDiskRequest {
  std::uint8_t drive = 0;
  bool format = false;                // format each track before writing it
  Tracks writeMode = Tracks::All;     // None: compare
  Tracks checkMode = Tracks::All;     // compare (when not writing) or verify
  bool diskCheck = true;              // look at the disk before writing
  bool* identical = nullptr;          // set true, made false when a track ends in Ignore or Abort
};

// The image is only read. True when every track was processed (Ignore
// counts as processed); false on refusal, failure or cancel.
bool WriteDisk(UserInterface& ui, DriveSystem& system, const WriteDiskRequest& request, FatVolume& image,
               const TickSource& ticks = SystemTicks);

}  // namespace kvx
