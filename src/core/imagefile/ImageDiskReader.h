#pragma once
// Reads ImageDisk (.IMD) files.

#include "imagefile/DecodedImage.h"

#include <cstdint>
#include <span>

namespace kvx {

bool IsImageDiskFile(std::span<const std::uint8_t> bytes);
DecodeResult ReadImageDisk(std::span<const std::uint8_t> bytes);

}  // namespace kvx
