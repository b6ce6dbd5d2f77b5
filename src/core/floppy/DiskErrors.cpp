#include "floppy/DiskErrors.h"

#include "floppy/DriveContext.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

namespace kvx {

namespace {
// The text number of a status, 0 when it has none.
int StatusText(DiskStatus s) {
  switch (s) {
    case status::kBadCommand: return kTxtInternalError1;
    case status::kAddressMarkNotFound: return kTxtAddressMarkNotFound;
    case status::kWriteProtected: return kTxtWriteProtected;
    case status::kSectorNotFound: return kTxtSectorNotFound;
    case status::kDiskChanged: return kTxtIllegalDiskChange;
    case status::kDmaOverrun: return kTxtDmaOverflow;
    case status::kDmaBoundary: return kTxtInternalError9;
    case status::kCrcError: return kTxtErrorInReading;
    case status::kControllerFailure: return kTxtAdapterError;
    case status::kSeekFailed: return kTxtTrackNotFound;
    case status::kNoDisk: return kTxtNoFloppyInDrive;
    case status::kMismatch: return kTxtFloppiesDoNotMatch;
    default: return 0;
  }
}

// Cuts text to at most `bytes` bytes without splitting a UTF-8 character.
std::string CutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}
}  // namespace

DiskErrorMessage DiskErrorText(DiskStatus s, TrackAddress track, std::size_t capacity) {
  const unsigned long cylinder = track.cylinder, head = track.head;
  DiskErrorMessage message;
  const int text = StatusText(s);
  if (text == 0) {
    message.text = CutUtf8(FormatTextId(kTxtDiskErrorNumber, {static_cast<unsigned long>(s), cylinder, head}),
                           capacity);
    return message;
  }
  if (s == status::kWriteProtected || s == status::kNoDisk) {
    message.buttons = Buttons::RetryCancel;
    message.text = CutUtf8(LoadText(text), capacity);
    return message;
  }
  std::string lead = CutUtf8(FormatTextId(kTxtDiskErrorOnTrack, {cylinder, head}) + "\n", capacity);
  message.text = lead + CutUtf8(LoadText(text), capacity - lead.size());
  return message;
}

Answer DiskErrorBox(UserInterface& ui, int drive, TrackAddress track, DiskStatus status,
                    std::optional<SoundEvent> running) {
  const DiskErrorMessage message = DiskErrorText(status, track);
  if (running) ui.NotifyEvent(*running, UserInterface::EventCall::Stop);
  ui.Beep();
  DiskErrorQuestion question;
  question.text = message.text;
  question.icon = message.icon;
  question.buttons = message.buttons;
  question.drive = drive;
  question.status = status;
  question.cylinder = track.cylinder;
  question.head = track.head;
  const Answer answer = ui.AskDiskError(question);
  if (running) ui.NotifyEvent(*running, UserInterface::EventCall::Start);
  switch (answer) {
    case Answer::Retry: return Answer::Retry;
    case Answer::Ignore: return Answer::Ignore;
    default: return Answer::Abort;
  }
}

bool ReadBootSectorAsking(UserInterface& ui, ParameterBlock& block, DriveContext& context, DiskStatus& status) {
  for (;;) {
    if (context.ReadBootSector(status, block)) return true;
    if (status != status::kNoDisk) return false;
    DiskErrorQuestion question;
    question.text = LoadText(kTxtNoFloppyInDrive);
    question.icon = Icon::Error;
    question.buttons = Buttons::RetryCancel;
    question.drive = context.drive();
    question.status = status;
    if (ui.AskDiskError(question) != Answer::Retry) return false;
  }
}

}  // namespace kvx
