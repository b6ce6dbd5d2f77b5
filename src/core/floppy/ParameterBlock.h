#pragma once
// The 19-byte parameter block: boot sector bytes 0x0B-0x1D (bytes per
// sector through the low word of the hidden sectors).

#include "image/BootSectorLayout.h"

#include <array>
#include <cstdint>

namespace kvx {

struct ParameterBlock {
  static constexpr std::size_t kBytes = 19;
  std::array<std::uint8_t, kBytes> bytes{};

  // Offsets inside the block.
  static constexpr std::size_t kBytesPerSector = 0x00;
  static constexpr std::size_t kTotalSectors = 0x08;
  static constexpr std::size_t kSectorsPerTrack = 0x0D;
  static constexpr std::size_t kHeads = 0x0F;

  std::uint16_t bytesPerSector() const { return boot::Get16(bytes.data(), kBytesPerSector); }
  std::uint16_t totalSectors() const { return boot::Get16(bytes.data(), kTotalSectors); }
  std::uint16_t sectorsPerTrack() const { return boot::Get16(bytes.data(), kSectorsPerTrack); }
  std::uint16_t heads() const { return boot::Get16(bytes.data(), kHeads); }
  // total / (sectors per track x heads); 0 when the product is 0.
  std::uint32_t cylinders() const {
    const std::uint32_t perCylinder = std::uint32_t{sectorsPerTrack()} * heads();
    return perCylinder == 0 ? 0 : totalSectors() / perCylinder;
  }
  // From a boot sector (at least 0x1E bytes).
  static ParameterBlock FromBootSector(const std::uint8_t* sector) {
    ParameterBlock block;
    for (std::size_t i = 0; i < kBytes; ++i) block.bytes[i] = sector[boot::kBytesPerSector + i];
    return block;
  }
  bool operator==(const ParameterBlock&) const = default;
};

}  // namespace kvx
