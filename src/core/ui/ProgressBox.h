#pragma once
// One progress dialog for the length of an operation: opened on construction,
// closed on destruction, reports throttled to one per 100 ms.

#include "ui/UserInterface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kvx {

// Milliseconds since an arbitrary start, 32-bit with wrap-around.
using TickSource = std::function<std::uint32_t()>;
std::uint32_t SystemTicks();

class ProgressBox {
public:
  ProgressBox(UserInterface& ui, const ProgressRequest& request, TickSource ticks = SystemTicks);
  // The caption given by its text number, loaded only when the front end
  // shows progress.
  ProgressBox(UserInterface& ui, ProgressKind kind, int captionText, Rgb colour, const std::string& fileText = {},
              TickSource ticks = SystemTicks);
  ~ProgressBox();
  ProgressBox(const ProgressBox&) = delete;
  ProgressBox& operator=(const ProgressBox&) = delete;

  // Shows value unless it equals the last one shown, or (not forced) less
  // than 100 ms passed since the last update. True when shown.
  bool Report(std::uint32_t value, bool force);
  // Shows a host path as given, shortened to 29 characters.
  void SetFileText(const std::string& path);
  void SetLine(ProgressLine line, const std::string& text);

  static constexpr std::uint32_t kThrottleMs = 100;
  static constexpr std::size_t kFileTextWidth = 29;

private:
  void Open(UserInterface& ui, const ProgressRequest& request);

  std::unique_ptr<ProgressView> view_;
  TickSource ticks_;
  std::uint32_t lastValue_ = 0;
  std::uint32_t lastTick_ = 0;
};

}  // namespace kvx
