#pragma once
// Image files: the disk's 512-byte sectors in order from the boot sector on,
// optionally behind a foreign header of up to 15615 bytes (skipped on load).

#include "imagefile/DecodedImage.h"
#include "imagefile/ImageDiskWriter.h"
#include "shell/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kvx {

class FatVolume;
class UserInterface;

// The boot sector is searched for in this many bytes: the largest header is 15615 bytes.
inline constexpr std::size_t kBootSectorSearchBytes = 16131;

struct BootSectorLocation {
  bool found = false;
  std::uint32_t headerLength = 0;
  bool dos1x = false;  // a DOS 1.x disk: no parameter block, its media byte gives the layout
  std::uint32_t declaredBytes = 0;  // image size the boot sector declares
};

// Where the boot sector starts in the first 16131 bytes of a file.
BootSectorLocation FindBootSector(const std::string& path);
// The same in the first bytes of a file of fileBytes bytes.
BootSectorLocation FindBootSector(std::span<const std::uint8_t> head, std::uint64_t fileBytes);

// Loads a file into the image: a raw image (behind a foreign header or not),
// or an ImageDisk, Teledisk, gzip or zip file unpacked in memory. Damaged
// sectors are listed in image.damagedSectors; `facts` (optional) gets what
// the file says about itself. `refreshView` (optional) is called once as
// soon as the file system can be shown, or at the end; and once after a
// failure that reached the reading stage. A failure says whether the file
// could not be read or holds no FAT12 floppy image, and why.
Status LoadImageFile(UserInterface& ui, const std::string& path, const std::function<void()>& refreshView,
                     FatVolume& image, ImageFileFacts* facts = nullptr);

// Asks whether to save or write an image that has damaged sectors, naming
// the image and its damaged tracks; true at once when it has none.
bool ConfirmDamagedImage(UserInterface& ui, const FatVolume& image, const std::string& name);

enum class ImageFileFormat { Raw, ImageDisk };
// ImageDisk for a name ending in ".imd" (any case), raw for any other.
ImageFileFormat FormatForFileName(const std::string& path);

// The image as an ImageDisk file: the whole disk, its geometry from the boot sector.
ImageDiskFile ImageAsImageDisk(FatVolume& image);

// Saves the image, whole or cut after the last cylinder that holds data
// (ImageDisk files are always whole). The old file is replaced only once the
// new one is complete (AtomicFile). Without `durable` the file is not
// flushed to the disk: the caller syncs once for many files.
Status SaveImageFile(UserInterface& ui, const std::string& path, bool truncate, FatVolume& image,
                     bool durable = true, ImageFileFormat format = ImageFileFormat::Raw);

// Whether an image whose first `available` bytes are stored holds a FAT12
// volume whose used clusters all lie within them.
Status CheckImageEnd(FatVolume& image, const std::string& path, std::uint64_t available);

// End of the last used cluster; 0 when the file system cannot be read.
std::uint32_t UsedImageEnd(FatVolume& image);
// UsedImageEnd rounded up to a whole cylinder, never beyond the image; 0
// when UsedImageEnd is 0.
std::uint32_t TruncatedImageSize(FatVolume& image);

}  // namespace kvx
