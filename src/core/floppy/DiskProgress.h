#pragma once
// The DISK progress dialog of a disk operation: caption, drive and phase
// lines, and the percentage of tracks done, sent at most every 100 ms.

#include "ui/ProgressBox.h"

#include <cstdint>
#include <string>

namespace kvx {

class DiskProgress {
public:
  DiskProgress(UserInterface& ui, const std::string& caption, Rgb colour, std::uint8_t drive, TickSource ticks);
  void SetLine(ProgressLine line, int text);
  // Before track (cylinder, head) of a disk of `cylinders` x `heads` tracks.
  void Track(std::uint32_t cylinder, std::uint32_t head, std::uint32_t cylinders, std::uint32_t heads);

private:
  ProgressBox box_;
  TickSource ticks_;
  std::uint32_t lastValue_ = 0;
  std::uint32_t lastTick_ = 0;
};

}  // namespace kvx
