#include "floppy/DiskProgress.h"

#include "shell/TextIds.h"
#include "shell/Texts.h"

namespace kvx {

DiskProgress::DiskProgress(UserInterface& ui, const std::string& caption, Rgb colour, std::uint8_t drive,
                           TickSource ticks)
    : box_(ui, ProgressRequest{ProgressKind::Disk, caption, colour, ""}, ticks), ticks_(std::move(ticks)) {
  box_.SetLine(ProgressLine::Drive, FormatTextId(kTxtDrive, {static_cast<char>('A' + drive)}));
}

void DiskProgress::SetLine(ProgressLine line, int text) { box_.SetLine(line, LoadText(text)); }

void DiskProgress::Track(std::uint32_t cylinder, std::uint32_t head, std::uint32_t cylinders, std::uint32_t heads) {
  const std::uint32_t value = ((cylinder + 1) * (heads + 1) + head) * 100 / ((cylinders + 1) * (heads + 1));
  const std::uint32_t now = ticks_();
  if (value == lastValue_ || static_cast<std::uint32_t>(now - lastTick_) < ProgressBox::kThrottleMs) return;
  lastTick_ = now;
  lastValue_ = value;
  box_.Report(value, /*force=*/true);
}

}  // namespace kvx
