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

DiskOutcome ReadDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, FatVolume& image,
                            const std::function<void()>& refreshView, const TickSource& ticks) {
  image.Clear();
  if (refreshView) refreshView();
  if (ReadDisk(ui, system, drive, ReadModeFor(system.settings), refreshView, image, ticks))
    return {true, HeldImage::FromFloppy};
  // A failed read holds no image.
  image.Clear();
  if (refreshView) refreshView();
  return {false, HeldImage::Emptied};
}

DiskOutcome WriteDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, bool format,
                             FatVolume& image, const TickSource& ticks) {
  if (!RequireCompleteImage(ui, image) ||
      !WriteDisk(ui, system, WriteRequestFor(system.settings, drive, format), image, ticks))
    return {};
  return {true, HeldImage::OnFloppy};
}

DiskOutcome CompareDiskCommand(UserInterface& ui, DriveSystem& system, std::uint8_t drive, FatVolume& image,
                               const TickSource& ticks) {
  if (!RequireCompleteImage(ui, image)) return {};
  bool identical = false;
  if (!WriteDisk(ui, system, CompareRequestFor(system.settings, drive, &identical), image, ticks) || !identical)
    return {};
  ui.Message(LoadText(kTxtFormatsIdentical), LoadText(kTxtComparing), Buttons::Ok, Icon::None);
  return {true, HeldImage::Unchanged};
}

DiskTransfers DriveTransfers(UserInterface& ui, DriveSystem& system) {
  DiskTransfers disks;
  disks.readDisk = [&ui, &system](FatVolume& image, const DiskReadRequest& r) {
    return ReadDisk(ui, system, r.drive, static_cast<Tracks>(r.readMode), r.refreshView, image);
  };
  disks.writeDisk = [&ui, &system](FatVolume& image, const DiskWriteRequest& r) {
    const WriteDiskRequest request{r.drive, r.kind != 0, static_cast<Tracks>(r.writeMode),
                                   static_cast<Tracks>(r.checkMode), r.checkDiskBeforeWrite, nullptr};
    return WriteDisk(ui, system, request, image);
  };
  return disks;
}

}  // namespace kvx
