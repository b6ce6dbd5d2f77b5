#pragma once
// The floppy operations a batch run needs, handed in by the caller so the
// engine does not depend on the drive layer (and tests can fake them).

#include <cstdint>
#include <functional>

namespace kvx {

class FatVolume;

struct DiskReadRequest {
  std::uint8_t drive = 0;             // 0 = A:, 1 = B:
  int readMode = 2;                   // 1 ignores read errors, 2 asks
  std::function<void()> refreshView;  // once the system area is in
};

struct DiskWriteRequest {
  std::uint8_t drive = 0;
  int kind = 0;       // 0 write, 2 format and write
  int writeMode = 2;  // 1 ignores write errors, 2 asks
  int checkMode = 0;  // 0 no verify, else the write mode
  bool checkDiskBeforeWrite = true;
  bool identical = false;
};

struct DiskTransfers {
  // A whole floppy into the image; false when the read failed (its own
  // messages already shown).
  std::function<bool(FatVolume& image, const DiskReadRequest& request)> readDisk;
  // The image onto a floppy.
  std::function<bool(FatVolume& image, const DiskWriteRequest& request)> writeDisk;
};

}  // namespace kvx
