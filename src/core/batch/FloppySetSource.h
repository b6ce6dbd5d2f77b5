#pragma once
// A set of floppies read one after the other, the person asked to insert each.

#include "batch/BatchSource.h"
#include "batch/DiskTransfers.h"

#include <cstdint>
#include <functional>

namespace kvx {

class UserInterface;

class FloppySetSource : public BatchSource {
public:
  FloppySetSource(UserInterface& ui, const DiskTransfers& disks, std::uint8_t drive, std::uint16_t count,
                  bool ignoreRead, std::function<void()> refreshView);
  bool Begin() override;
  bool Next(FatVolume& image) override;

private:
  UserInterface& ui_;
  const DiskTransfers& disks_;
  std::uint8_t drive_;
  std::uint16_t count_;
  bool ignoreRead_;
  std::function<void()> refreshView_;
  std::uint16_t counter_ = 0;
  std::uint16_t remaining_ = 0;
};

}  // namespace kvx
