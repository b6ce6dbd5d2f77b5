#pragma once
// Disk statuses as messages, the Abort/Retry/Ignore box, and the boot
// sector read that asks for a floppy until there is one.

#include "floppy/DiskStatus.h"
#include "floppy/ParameterBlock.h"
#include "ui/UserInterface.h"

#include <cstddef>
#include <optional>
#include <string>

namespace kvx {

class DriveContext;

struct DiskErrorMessage {
  std::string text;
  Buttons buttons = Buttons::AbortRetryIgnore;
  Icon icon = Icon::Error;
};

// The message for a status on a track. Write protection and a missing
// floppy get their text alone with Retry and Cancel. At most `capacity`
// bytes; the status text is cut to the room left.
DiskErrorMessage DiskErrorText(DiskStatus status, TrackAddress track, std::size_t capacity = 254);

// Asks the disk error question for a status on a track of a drive, with an
// error beep; the running notification (if any) is stopped while it is up.
// Cancel counts as Abort.
Answer DiskErrorBox(UserInterface& ui, int drive, TrackAddress track, DiskStatus status,
                    std::optional<SoundEvent> running);

// Reads the boot sector; while there is no floppy, asks to Retry or Cancel.
// `status` holds the last attempt's status.
bool ReadBootSectorAsking(UserInterface& ui, ParameterBlock& block, DriveContext& context, DiskStatus& status);

}  // namespace kvx
