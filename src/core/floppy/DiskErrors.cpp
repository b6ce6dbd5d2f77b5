#include "floppy/DiskErrors.h"

#include "floppy/DriveContext.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

namespace kvx {

namespace {
// The text number of a status, 0 when it has none.
int StatusText(DiskStatus s) {
  switch (s) {
    case 0x01: return kTxtInternalError1;
    case 0x02: return kTxtAddressMarkNotFound;
    case 0x03: return kTxtWriteProtected;
    case 0x04: return kTxtSectorNotFound;
    case 0x06: return kTxtIllegalDiskChange;
    case 0x08: return kTxtDmaOverflow;
    case 0x09: return kTxtInternalError9;
    case 0x10: return kTxtErrorInReading;
    case 0x20: return kTxtAdapterError;
    case 0x40: return kTxtTrackNotFound;
    case 0x80: return kTxtNoFloppyInDrive;
    case 0x100: return kTxtFloppiesDoNotMatch;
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

DiskErrorMessage DiskErrorText(DiskStatus s, std::uint32_t cylinder, std::uint32_t head, std::size_t capacity) {
  DiskErrorMessage message;
  const int text = StatusText(s);
  if (text == 0) {
    message.text = CutUtf8(FormatTextId(kTxtDiskErrorNumber, {static_cast<unsigned long>(s),
                                                               static_cast<unsigned long>(cylinder),
                                                               static_cast<unsigned long>(head)}),
                           capacity);
    return message;
  }
  if (s == status::kWriteProtected || s == status::kNoDisk) {
    message.buttons = Buttons::RetryCancel;
    message.text = CutUtf8(LoadText(text), capacity);
    return message;
  }
  std::string lead = CutUtf8(FormatTextId(kTxtDiskErrorOnTrack, {static_cast<unsigned long>(cylinder),
                                                                  static_cast<unsigned long>(head)}) +
                                 "\n",
                             capacity);
  message.text = lead + CutUtf8(LoadText(text), capacity - lead.size());
  return message;
}

Answer DiskErrorBox(UserInterface& ui, std::uint32_t cylinder, std::uint32_t head, DiskStatus status,
                    std::optional<SoundEvent> running) {
  const DiskErrorMessage message = DiskErrorText(status, cylinder, head);
  if (running) ui.NotifyEvent(*running, UserInterface::EventCall::Stop);
  ui.Beep();
  const Answer answer = ui.Message(message.text, "", message.buttons, message.icon);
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
    if (ui.Message(LoadText(kTxtNoFloppyInDrive), "", Buttons::RetryCancel, Icon::Error) != Answer::Retry)
      return false;
  }
}

}  // namespace kvx
