#pragma once
// Image files: the disk's 512-byte sectors in order from the boot sector on,
// optionally behind a foreign header of up to 15615 bytes (skipped on load).

#include "shell/Status.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kvx {

class FatVolume;
class UserInterface;

struct BootSectorLocation {
  bool found = false;
  std::uint32_t headerLength = 0;
};

// Where the boot sector starts in the first 16131 bytes of a file.
BootSectorLocation FindBootSector(const std::string& path);

// Loads a file into the image. `refreshView` (optional) is called once as soon
// as the file system can be shown, or at the end; and once after a failure
// that reached the reading stage. A failure says whether the file could not
// be read or holds no FAT12 floppy image, and why.
Status LoadImageFile(UserInterface& ui, const std::string& path, const std::function<void()>& refreshView,
                   FatVolume& image);

// Saves the image, whole or cut after the last cylinder that holds data. The
// old file is replaced only once the new one is complete (AtomicFile).
// Without `durable` the file is not flushed to the disk: the caller syncs
// once for many files.
Status SaveImageFile(UserInterface& ui, const std::string& path, bool truncate, FatVolume& image,
                   bool durable = true);

// Whether an image whose first `available` bytes are stored holds a FAT12
// volume whose used clusters all lie within them.
Status CheckImageEnd(FatVolume& image, const std::string& path, std::uint64_t available);

// End of the last used cluster; 0 when the file system cannot be read.
std::uint32_t UsedImageEnd(FatVolume& image);
// UsedImageEnd rounded up to a whole cylinder, never beyond the image; 0
// when UsedImageEnd is 0.
std::uint32_t TruncatedImageSize(FatVolume& image);

}  // namespace kvx
