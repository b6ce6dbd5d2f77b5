#include "ui/ProgressBox.h"

#include "shell/PathUtils.h"
#include "shell/Texts.h"

#include <chrono>

namespace kvx {

std::uint32_t SystemTicks() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ProgressBox::ProgressBox(UserInterface& ui, const ProgressRequest& request, TickSource ticks)
    : ticks_(std::move(ticks)) {
  Open(ui, request);
}

ProgressBox::ProgressBox(UserInterface& ui, ProgressKind kind, int captionText, Rgb colour,
                         const std::string& fileText, TickSource ticks)
    : ticks_(std::move(ticks)) {
  if (ui.ShowsProgress()) Open(ui, {kind, LoadText(captionText), colour, fileText});
}

void ProgressBox::Open(UserInterface& ui, const ProgressRequest& request) {
  view_ = ui.OpenProgress(request);
  if (!request.fileText.empty()) SetFileText(request.fileText);
}

ProgressBox::~ProgressBox() = default;

bool ProgressBox::Report(std::uint32_t value, bool force) {
  if (value == lastValue_) return false;
  std::uint32_t now = ticks_();
  if (!force && static_cast<std::uint32_t>(now - lastTick_) < kThrottleMs) return false;
  lastTick_ = now;
  lastValue_ = value;
  if (view_) view_->ShowValue(value);
  return true;
}

void ProgressBox::SetFileText(const std::string& path) {
  if (view_) view_->ShowFileText(ShortenPath(path, kFileTextWidth));
}

void ProgressBox::SetLine(ProgressLine line, const std::string& text) {
  if (view_) view_->ShowLine(line, text);
}

}  // namespace kvx
