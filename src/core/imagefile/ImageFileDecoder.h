#pragma once
// The one way in for image files held in memory: ImageDisk, Teledisk, gzip
// and zip files are recognised by their first bytes and unpacked, one inside
// another too; anything else is taken as raw sectors already.

#include "imagefile/DecodedImage.h"

#include <cstdint>
#include <span>
#include <string>

namespace kvx {

// Whether a file starting with these bytes is to be unpacked: it starts with
// a known signature and not with a boot sector (give the first
// kBootSectorSearchBytes bytes to tell a raw image that starts alike).
bool IsImageContainer(std::span<const std::uint8_t> head);
bool IsImageContainer(const std::string& path);

// Never reads outside `bytes`, never makes more than kMaxImageFileBytes.
DecodeResult DecodeImageFile(std::span<const std::uint8_t> bytes);
// The same for a file; one larger than kMaxImageFileBytes is refused.
DecodeResult DecodeImageFile(const std::string& path);

}  // namespace kvx
