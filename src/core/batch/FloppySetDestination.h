#pragma once
// Each image written onto one or more floppies, the person asked to insert each.

#include "batch/BatchDestination.h"
#include "batch/DiskTransfers.h"

#include <cstdint>

namespace kvx {

class UserInterface;

class FloppySetDestination : public BatchDestination {
public:
  struct Options {
    std::uint16_t copies = 1;
    bool format = false;
    std::uint8_t drive = 0;
    bool ignoreWrite = false;
    bool verify = true;
    bool checkDiskBeforeWrite = true;
  };
  FloppySetDestination(UserInterface& ui, const DiskTransfers& disks, const Options& options);
  bool Put(FatVolume& image) override;
  bool Begin() override;
  bool End() override { return true; }

private:
  UserInterface& ui_;
  const DiskTransfers& disks_;
  Options options_;
  std::uint16_t counter_ = 0;
};

}  // namespace kvx
