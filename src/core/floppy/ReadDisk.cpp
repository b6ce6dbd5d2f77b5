#include "floppy/ReadDisk.h"

#include "floppy/DiskErrors.h"
#include "floppy/DiskProgress.h"
#include "floppy/DriveContext.h"
#include "floppy/FormatFitness.h"
#include "image/BootSectorLayout.h"
#include "image/ImageStore.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <algorithm>
#include <vector>

namespace kvx {

namespace {
constexpr std::uint32_t kSector = boot::kSectorBytes;
constexpr std::uint32_t kMinTrackBuffer = kMaxTrackSectors * kSector;
}  // namespace

bool ReadDisk(UserInterface& ui, DriveSystem& system, std::uint8_t drive, Tracks readMode,
              const std::function<void()>& refreshView, FatVolume& image, const TickSource& ticks) {
  if (const std::string problem = DriveProblem(system, drive); !problem.empty()) {
    ui.Message(problem, "", Buttons::Ok, Icon::Error);
    return false;
  }
  DriveContext context(system);
  CancelFlag cancel(ui);
  context.Open(drive);

  ParameterBlock disk;
  DiskStatus status = status::kOk;
  if (!ReadBootSectorAsking(ui, disk, context, status)) return false;
  if (disk.bytesPerSector() != kSector) {
    ui.Message(LoadText(kTxtFormatDiffersFromStandard), "", Buttons::Ok, Icon::None);
    return false;
  }
  const std::uint32_t sectors = disk.sectorsPerTrack(), heads = disk.heads(), cylinders = disk.cylinders();
  // A boot sector whose geometry has no track at all describes no floppy.
  if (sectors == 0 || sectors > 255 || heads == 0 || heads > 2 || cylinders == 0 || cylinders > 255) {
    ui.Message(LoadText(kTxtFormatNotSupportedByDrive), "", Buttons::Ok, Icon::None);
    return false;
  }
  if (!SetMediaType(context, status, disk)) {
    ui.Message(DiskErrorText(status, {0, 0}).text, "", Buttons::Ok, Icon::Error);
    return false;
  }
  const std::uint32_t trackBytes = sectors * kSector;
  std::vector<std::uint8_t> buffer(std::max(trackBytes, kMinTrackBuffer), 0);

  bool hookCalled = false;
  auto callHook = [&] {
    hookCalled = true;
    if (refreshView) refreshView();
  };
  {
    BusyMode busy(ui);
    DiskProgress progress(ui, LoadText(kTxtReadingDisk), Rgb{255, 255, 0}, drive, ticks);
    progress.SetLine(ProgressLine::Transfer, kTxtReading);
    ui.NotifyEvent(SoundEvent::ReadFlop, UserInterface::EventCall::Start);
    std::uint32_t pos = 0;
    for (std::uint32_t c = 0; c < cylinders && !cancel.IsSet(); ++c) {
      for (std::uint32_t h = 0; h < heads && !cancel.IsSet(); ++h) {
        progress.Track(c, h, cylinders, heads);
        if (readMode == Tracks::All || image.RangeInUse(pos, trackBytes)) {
          const TrackAddress track{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h)};
          while (!context.ReadTrack(status, buffer.data(), static_cast<std::uint8_t>(sectors), track)) {
            const Answer answer = DiskErrorBox(ui, drive, track, status, SoundEvent::ReadFlop);
            if (answer == Answer::Retry) continue;
            if (answer == Answer::Abort) cancel.Set();
            break;
          }
        } else {
          std::fill_n(buffer.begin(), trackBytes, ImageStore::kFiller);
        }
        ui.PumpMessages();
        // No room for the image: nothing more can be kept.
        if (!image.WriteBytes(pos, trackBytes, buffer.data())) cancel.Set();
        if (!hookCalled && image.SystemAreaStored(pos + trackBytes)) {
          image.fileSystemReady = true;
          callHook();
        }
        pos += trackBytes;
      }
    }
  }
  if (cancel.IsSet()) {
    image.Clear();
    if (refreshView) refreshView();
  } else {
    if (!hookCalled) callHook();
    image.imagePresent = true;
    image.fileSystemReady = true;
  }
  ui.NotifyEvent(SoundEvent::ReadFlop, UserInterface::EventCall::Stop);
  ui.NotifyEvent(SoundEvent::EndReadFlop, UserInterface::EventCall::Done);
  if (const std::string problem = context.Close(); !problem.empty()) ui.Message(problem, "", Buttons::Ok, Icon::Warning);
  return !cancel.IsSet();
}

}  // namespace kvx
