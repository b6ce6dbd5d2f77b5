#pragma once
// Checking an image for damage and mending what can be mended without
// losing a byte of any file.

#include "check/Finding.h"
#include "check/VolumeScan.h"
#include "shell/Status.h"

#include <string>
#include <vector>

namespace kvx {

class FatVolume;

struct CheckReport {
  Status status;  // fails (NotAnImage) when the boot sector describes no FAT12 volume
  std::vector<Finding> findings;
};

// Reads the boot sector, every table copy, every directory and every chain;
// changes nothing.
CheckReport CheckImage(FatVolume& image, const ScanOptions& options = {});

struct RepairOptions {
  ScanOptions scan;
  bool recoverLost = true;  // lost chains saved as FOUND.nnn\FILEnnnn.CHK; else freed
};

struct RepairReport {
  Status status;                      // fails, changing nothing, when the image cannot be repaired
  std::vector<Finding> found;         // before the repair
  std::vector<RepairAction> actions;  // what was done, in order
  std::vector<std::string> refused;   // what was left as it was, and why
  std::vector<Finding> remaining;     // a check after the repair
};

// Mends the image in memory: the sound table copy over the others, lost
// chains recovered (or freed), chains cut at their file's size, sizes cut
// to short chains, shared clusters copied for each file, long-name entries
// of no file removed, invalid names renamed, "." and ".." rebuilt, the boot
// sector's label taken from the root.
RepairReport RepairImage(FatVolume& image, const RepairOptions& options = {});

}  // namespace kvx
