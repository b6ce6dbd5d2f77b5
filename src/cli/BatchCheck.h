#pragma once
// batch SOURCE --check: every image of a batch source checked, one line of
// a table each.

#include "Command.h"

namespace kvx {
struct BatchSetup;
struct DiskTransfers;
class UserInterface;
}  // namespace kvx

namespace kvx::cli {

// Exit status 0 when every image is clean, 1 when one holds damage or
// cannot be read as a FAT12 image.
int CheckEveryImage(Context& ctx, UserInterface& ui, const BatchSetup& setup, const DiskTransfers& disks);

}  // namespace kvx::cli
