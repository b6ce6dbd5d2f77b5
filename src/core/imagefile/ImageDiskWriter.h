#pragma once
// Writes ImageDisk (.IMD) files from a raw image and its geometry.

#include "imagefile/DecodedImage.h"

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

namespace kvx {

struct ImageDiskFile {
  std::string error;  // empty: written
  std::vector<std::uint8_t> bytes;
};

// raw holds geometry.TotalBytes() bytes or more (the rest is left out).
// Sectors are numbered from geometry.firstSector in order; a sector whose
// bytes are all alike is stored compressed. Fails for geometries ImageDisk
// cannot describe (more than 255 sectors, 256 cylinders or 2 heads, sector
// sizes other than 128 to 8192 bytes, tracks that need 1 Mbps).
ImageDiskFile WriteImageDisk(std::span<const std::uint8_t> raw, const DiskGeometry& geometry,
                             const std::string& comment, std::time_t made);

}  // namespace kvx
