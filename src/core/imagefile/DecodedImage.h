#pragma once
// What a reader makes of an image file: the raw sector image (sectors in
// order, cylinder by cylinder, head by head) and what the file said about
// the disk it was made from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

// No floppy image, nor any file holding one, is larger: the largest format
// is under 4 MB. Files, unpacked streams and raw images beyond are refused.
inline constexpr std::size_t kMaxImageFileBytes = std::size_t{8} << 20;

enum class ImageContainer { ImageDisk, Teledisk, TelediskAdvanced, Gzip, Zip };

struct DiskGeometry {
  std::uint32_t cylinders = 0;
  std::uint32_t heads = 0;
  std::uint32_t sectorsPerTrack = 0;
  std::uint32_t sectorBytes = 0;
  std::uint32_t firstSector = 1;  // number of the first sector of every track
  std::uint64_t TrackBytes() const { return std::uint64_t{sectorsPerTrack} * sectorBytes; }
  std::uint64_t TotalBytes() const { return TrackBytes() * heads * cylinders; }
};

enum class SectorFault { Missing, DataError };

struct DamagedSector {
  std::uint32_t cylinder = 0;
  std::uint32_t head = 0;
  std::uint32_t sector = 0;  // its number on the track
  SectorFault fault = SectorFault::Missing;
};

// What an image file says about the disk besides its sectors.
struct ImageFileFacts {
  std::vector<ImageContainer> containers;  // outermost first; none for a raw file
  std::string comment;
  DiskGeometry geometry;  // all zero when the file held raw sectors only
  std::vector<DamagedSector> damage;
  std::uint32_t headerBytes = 0;  // another program's header before the boot sector
  std::uint64_t heldBytes = 0;    // the image bytes the file held after it
};

struct DecodedImage {
  std::vector<std::uint8_t> raw;
  ImageFileFacts facts;
};

// A decoded image, or why there is none (error not empty).
struct DecodeResult {
  std::string error;
  DecodedImage image;
  bool ok() const { return error.empty(); }
};

inline DecodeResult DecodeFailure(std::string why) { return DecodeResult{std::move(why), {}}; }

// "ImageDisk", "Teledisk (advanced compression)", "gzip", ...
std::string ContainerName(ImageContainer container);
// "ImageDisk inside zip"; empty for a raw file.
std::string DescribeContainers(const std::vector<ImageContainer>& containers);
// One line per track: "cylinder 3 head 1: sectors 4-6 missing, sector 9 data error".
std::vector<std::string> DamageReport(const std::vector<DamagedSector>& damage);

}  // namespace kvx
