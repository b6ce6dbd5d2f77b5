#include "floppy/DiskCommands.h"

#include "floppy/DriveSystem.h"
#include "floppy/ReadDisk.h"
#include "image/FatVolume.h"
#include "shell/Settings.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/UserInterface.h"

namespace kvx {

namespace {
void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

bool RequireCompleteImage(UserInterface& ui, FatVolume& image) {
  if (image.imagePresent) return true;
  ui.Message(LoadText(kTxtImageFileRequired), "", Buttons::Ok, Icon::None);
  return false;
}
}  // namespace

Tracks ReadModeFor(const Settings& settings) { return settings.ignoreRead ? Tracks::WithData : Tracks::All; }

WriteDiskRequest WriteRequestFor(const Settings& settings, std::uint8_t drive, bool format) {
  WriteDiskRequest request;
  request.drive = drive;
  request.format = format;
  request.writeMode = settings.ignoreWrite ? Tracks::WithData : Tracks::All;
  request.checkMode = settings.verify ? request.writeMode : Tracks::None;
  request.diskCheck = settings.checkDiskBeforeWrite;
  return request;
}

WriteDiskRequest CompareRequestFor(const Settings& settings, std::uint8_t drive, bool* identical) {
  WriteDiskRequest request;
  request.drive = drive;
  request.writeMode = Tracks::None;
  request.checkMode = ReadModeFor(settings);
  request.diskCheck = false;
  request.identical = identical;
  return request;
}

bool ReadDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, CurrentImage& current,
                     const DiskCommandHooks& hooks, const TickSource& ticks) {
  if (hooks.askSaveIfModified && !hooks.askSaveIfModified()) return false;
  current.image.Clear();
  Call(hooks.refreshView);
  const bool ok = ReadDisk(ui, system, drive, ReadModeFor(system.settings), hooks.refreshView, current.image, ticks);
  if (ok) {
    // The image exists in no file yet.
    current.name.clear();
    current.modified = true;
    current.savedCount = 0;
    current.writtenCount = 0;
    Call(hooks.updateTitle);
    ++current.run.read;
  } else {
    // No image is held any more, so none is named or modified.
    current.image.Clear();
    current.name.clear();
    current.modified = false;
  }
  if (current.image.imagePresent) Call(hooks.enableLabelBox);
  else Call(hooks.refreshView);
  return ok;
}

bool WriteDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, bool format, CurrentImage& current,
                      const DiskCommandHooks& hooks, const TickSource& ticks) {
  if (!RequireCompleteImage(ui, current.image)) return false;
  if (!WriteDisk(ui, system, WriteRequestFor(system.settings, drive, format), current.image, ticks)) return false;
  // The image now exists on a floppy.
  current.modified = false;
  ++current.writtenCount;
  ++current.run.written;
  Call(hooks.updateTitle);
  return true;
}

bool CompareDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, CurrentImage& current,
                        const TickSource& ticks) {
  if (!RequireCompleteImage(ui, current.image)) return false;
  bool identical = false;
  if (!WriteDisk(ui, system, CompareRequestFor(system.settings, drive, &identical), current.image, ticks) ||
      !identical)
    return false;
  ui.Message(LoadText(kTxtFormatsIdentical), LoadText(kTxtComparing), Buttons::Ok, Icon::None);
  return true;
}

}  // namespace kvx
