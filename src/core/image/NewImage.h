#pragma once
// New, freshly formatted images.

#include <cstddef>
#include <cstdint>

namespace kvx {

class FatVolume;

// Fills a 512-byte sector with the boot sector of a row: our OEM name, the
// row's parameter block, a fresh serial number, the boot program.
bool BuildBootSector(std::size_t row, std::uint8_t* sector);

// Makes the image an empty floppy of a row: boot sector, two empty tables and
// an empty root directory; the data area reads as the 0xF6 filler.
bool CreateEmptyImage(FatVolume& image, std::size_t row);

}  // namespace kvx
