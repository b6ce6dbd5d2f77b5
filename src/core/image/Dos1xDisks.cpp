#include "image/Dos1xDisks.h"

#include "image/BootSectorLayout.h"

#include <array>
#include <bit>

namespace kvx {

namespace {

struct Dos1xLayout {
  std::uint8_t media;
  std::uint16_t totalSectors;
  std::uint8_t sectorsPerTrack;
  std::uint8_t heads;
  std::uint8_t sectorsPerCluster;
  std::uint16_t rootEntries;
  std::uint8_t sectorsPerFat;
};

// 512-byte sectors, one reserved sector and two FATs on all of them.
constexpr std::array<Dos1xLayout, 4> kLayouts = {{
    {0xFE, 320, 8, 1, 1, 64, 1},   // 160K
    {0xFC, 360, 9, 1, 1, 64, 2},   // 180K
    {0xFF, 640, 8, 2, 2, 112, 1},  // 320K
    {0xFD, 720, 9, 2, 2, 112, 2},  // 360K
}};

bool IsMediaByte(std::uint8_t media) { return media == 0xF0 || media >= 0xF8; }

}  // namespace

bool HasValidParameterBlock(const std::uint8_t* b) {
  using namespace boot;
  const unsigned bytesPerSector = Get16(b, kBytesPerSector);
  const unsigned perCluster = b[kSectorsPerCluster];
  return bytesPerSector >= 128 && bytesPerSector <= 4096 && std::has_single_bit(bytesPerSector) &&
         std::has_single_bit(perCluster) && Get16(b, kReservedSectors) != 0 && b[kFatCount] != 0 &&
         (Get16(b, kTotalSectors16) != 0 || Get32(b, kTotalSectors32) != 0) && Get16(b, kSectorsPerFat) != 0 &&
         IsMediaByte(b[kMedia]);
}

bool ApplyDos1xLayout(std::uint8_t* b, const std::uint8_t* fatStart, std::uint64_t imageBytes) {
  using namespace boot;
  if (HasValidParameterBlock(b) || fatStart[1] != 0xFF || fatStart[2] != 0xFF) return false;
  for (const Dos1xLayout& l : kLayouts) {
    if (l.media != fatStart[0] || imageBytes > std::uint64_t{l.totalSectors} * kSectorBytes) continue;
    Put16(b, kBytesPerSector, kSectorBytes);
    b[kSectorsPerCluster] = l.sectorsPerCluster;
    Put16(b, kReservedSectors, 1);
    b[kFatCount] = 2;
    Put16(b, kRootEntries, l.rootEntries);
    Put16(b, kTotalSectors16, l.totalSectors);
    b[kMedia] = l.media;
    Put16(b, kSectorsPerFat, l.sectorsPerFat);
    Put16(b, kSectorsPerTrack, l.sectorsPerTrack);
    Put16(b, kHeads, l.heads);
    return true;
  }
  return false;
}

}  // namespace kvx
