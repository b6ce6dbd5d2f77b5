#include "floppy/WriteDisk.h"

#include "floppy/DiskErrors.h"
#include "floppy/DiskProgress.h"
#include "floppy/DriveContext.h"
#include "floppy/FormatFitness.h"
#include "image/BootSectorLayout.h"
#include "image/FatVolume.h"
#include "shell/Settings.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <memory>
#include <new>

namespace kvx {

namespace {
constexpr std::uint32_t kSector = boot::kSectorBytes;
}  // namespace

bool WriteDisk(UserInterface& ui, DriveSystem& system, const WriteDiskRequest& request, FatVolume& image,
               const TickSource& ticks) {
  DriveContext context(system);
  if (request.identical) *request.identical = true;
  std::uint8_t head[boot::kHeadBytes];
  if (!image.imagePresent || !image.ReadBytes(0, boot::kHeadBytes, head)) return false;
  const ParameterBlock imageBlock = ParameterBlock::FromBootSector(head);
  const std::uint32_t sectors = imageBlock.sectorsPerTrack(), heads = imageBlock.heads();
  if (sectors > kMaxTrackSectors || imageBlock.bytesPerSector() != kSector) return false;

  const std::uint8_t drive = request.drive;
  if (const std::string problem = DriveProblem(system, drive); !problem.empty()) {
    ui.Message(problem, "", Buttons::Ok, Icon::Error);
    return false;
  }
  CancelFlag cancel(ui);
  const std::uint16_t fit = ClassifyImageFormat(system, drive, imageBlock);
  if (fit == kFitNonStandard && system.settings.onlyStdFmt) {
    SettingRefusal refusal;
    refusal.text = LoadText(kTxtFormatDiffersFromStandard);
    refusal.icon = Icon::None;
    refusal.setting = SwitchKey(&Settings::onlyStdFmt);
    refusal.lifting = "false";
    ui.ReportRefusal(refusal);
    return false;
  }
  if (fit != kFitStandard && fit != kFitNonStandard) {
    ui.Message(LoadText(kTxtFormatNotSupportedByDrive), "", Buttons::Ok, Icon::None);
    return false;
  }
  context.Open(drive);

  bool format = request.format;
  DiskStatus status = status::kOk;
  if (!(format && !request.diskCheck)) {
    ParameterBlock disk;
    const bool read = ReadBootSectorAsking(ui, disk, context, status);
    if (!read && status == status::kNoDisk) return false;
    // An unreadable disk is formatted before it is written.
    if (!read && request.writeMode != Tracks::None) format = true;
    if (read && !format &&
        (disk.sectorsPerTrack() != sectors || disk.heads() != heads ||
         disk.totalSectors() != imageBlock.totalSectors() || disk.bytesPerSector() != imageBlock.bytesPerSector() ||
         disk.bytesPerSector() != kSector)) {
      ui.Message(LoadText(kTxtFormatsDoNotMatch), "", Buttons::Ok, Icon::Error);
      return false;
    }
    bool empty = true;
    if (read && request.diskCheck && context.CheckDiskEmpty(status, empty) && !empty) {
      FloppyQuestion question;
      question.text = LoadText(kTxtDiskNotEmptyContinue);
      question.caption = LoadText(kTxtConfirmOperation);
      question.drive = drive;
      if (ui.AskWriteOverDisk(question) != Answer::Yes) return false;
    }
  }
  if (!SetMediaType(context, status, imageBlock)) {
    ui.Message(LoadText(kTxtFormatNotSupportedByDrive), "", Buttons::Ok, Icon::None);
    return false;
  }

  const bool comparing = request.writeMode == Tracks::None;
  const SoundEvent running = comparing ? SoundEvent::ReadFlop : SoundEvent::WriteFlop;
  const SoundEvent done = comparing ? SoundEvent::EndReadFlop : SoundEvent::EndWriteFlop;
  const int caption = comparing ? kTxtComparing : format ? kTxtFormattingAndWriting : kTxtWritingDisk;
  {
    BusyMode busy(ui);
    DiskProgress progress(ui, LoadText(caption), Rgb{255, 0, 255}, drive, ticks);
    if (!comparing) progress.SetLine(ProgressLine::Transfer, kTxtWriting);
    if (request.checkMode != Tracks::None) progress.SetLine(ProgressLine::Verify, kTxtVerify);
    if (format) progress.SetLine(ProgressLine::Format, kTxtFormatting);
    ui.NotifyEvent(running, UserInterface::EventCall::Start);

    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kMaxTrackSectors * kSector]());
    if (!buffer) {
      ui.NotifyEvent(running, UserInterface::EventCall::Stop);
      return false;
    }
    const std::uint32_t cylinders = imageBlock.cylinders();
    const std::uint32_t trackBytes = sectors * kSector;
    bool lastOk = true;
    // One step of a track with its error box; false when it ended in Ignore or Abort.
    auto step = [&](TrackAddress track, auto operation) {
      for (;;) {
        if (operation(status)) return lastOk = true;
        const Answer answer = DiskErrorBox(ui, drive, track, status, running);
        if (answer == Answer::Retry) continue;
        if (answer == Answer::Abort) cancel.Set();
        return lastOk = false;
      }
    };
    auto wanted = [](Tracks mode, bool used) { return mode == Tracks::All || (mode == Tracks::WithData && used); };
    // Format, write, check; false when the loop must stop.
    auto process = [&](TrackAddress track, std::uint32_t pos) {
      const bool used = image.RangeInUse(pos, trackBytes);
      image.ReadBytes(pos, trackBytes, buffer.get());
      const auto count = static_cast<std::uint8_t>(sectors);
      if (format) {
        step(track, [&](DiskStatus& s) { return context.FormatTrack(s, count, track); });
        ui.PumpMessages();
        if (cancel.IsSet()) return false;
      }
      if (wanted(request.writeMode, used)) {
        step(track, [&](DiskStatus& s) { return context.WriteTrack(s, buffer.get(), count, track); });
        ui.PumpMessages();
        if (cancel.IsSet()) return false;
      }
      // Used tracks of cylinders 0 and 1 (the system area among them) are always checked.
      if (wanted(request.checkMode, used) || (track.cylinder <= 1 && used)) {
        step(track, [&](DiskStatus& s) {
          return comparing ? context.CompareTrack(s, buffer.get(), count, track) : context.VerifyTrack(s, count, track);
        });
      }
      return true;
    };
    std::uint32_t pos = 0;
    for (std::uint32_t c = 0; c < cylinders && !cancel.IsSet(); ++c) {
      for (std::uint32_t h = 0; h < heads && !cancel.IsSet(); ++h, pos += trackBytes) {
        progress.Track(c, h, cylinders, heads);
        const bool goOn = process({static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h)}, pos);
        if (!lastOk && request.identical) *request.identical = false;
        if (!goOn) break;
        ui.PumpMessages();
      }
    }
  }
  ui.NotifyEvent(running, UserInterface::EventCall::Stop);
  ui.NotifyEvent(done, UserInterface::EventCall::Done);
  if (const std::string problem = context.Close(); !problem.empty()) {
    ui.Message(problem, "", Buttons::Ok, Icon::Error);
    return false;
  }
  return !cancel.IsSet();
}

}  // namespace kvx
