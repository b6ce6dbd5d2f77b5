#pragma once
// DOS 1.x floppies carry no parameter block in their boot sector: the media
// byte that starts their FAT says the layout (FE 160K, FC 180K, FF 320K,
// FD 360K). Linux (dos1xfloppy) and mtools read them the same way.

#include <cstdint>

namespace kvx {

// Whether the first 62 bytes of a boot sector hold a parameter block that
// describes a FAT volume.
bool HasValidParameterBlock(const std::uint8_t* bootHead);

// For a boot sector without a valid block whose FAT starts (fatStart: 3
// bytes) with a DOS 1.x media byte and FF FF, and an image of imageBytes
// that fits that layout: writes the layout's block into bootHead (62 bytes,
// offsets 0x0B-0x1D) and returns true. Otherwise changes nothing.
bool ApplyDos1xLayout(std::uint8_t* bootHead, const std::uint8_t* fatStart, std::uint64_t imageBytes);

}  // namespace kvx
