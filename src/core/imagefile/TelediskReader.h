#pragma once
// Reads Teledisk (.TD0) files, with normal or advanced compression.

#include "imagefile/DecodedImage.h"

#include <cstdint>
#include <span>

namespace kvx {

// "TD" (normal) or "td" (advanced compression) and room for the header.
bool IsTelediskFile(std::span<const std::uint8_t> bytes);
DecodeResult ReadTeledisk(std::span<const std::uint8_t> bytes);

}  // namespace kvx
