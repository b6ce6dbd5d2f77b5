#pragma once
// Drives A: (0) and B: (1) of this host: the device behind each, or none.

#include "floppy/platform/FloppyDevice.h"

#include <array>
#include <memory>

namespace kvx {

class DriveBay {
public:
  // Puts a device in place of drive 0 or 1 (null: no drive there).
  void Install(std::uint8_t drive, std::unique_ptr<FloppyDevice> device) {
    if (drive < devices_.size()) devices_[drive] = std::move(device);
  }
  FloppyDevice* device(std::uint8_t drive) const { return drive < devices_.size() ? devices_[drive].get() : nullptr; }

private:
  std::array<std::unique_ptr<FloppyDevice>, 2> devices_;
};

}  // namespace kvx
