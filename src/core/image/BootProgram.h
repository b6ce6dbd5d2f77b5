#pragma once
// Machine code and messages of the boot sector of new images.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kvx {

// Where the boot program starts in the sector (target of the jump at 0).
inline constexpr std::size_t kBootProgramOffset = 0x3E;
// Program and both messages, zero padded up to the 55 AA signature.
inline constexpr std::size_t kBootProgramSize = 0x1FE - 0x3E;  // 448

// Sector bytes 0x3E..0x1FD as assembled from BootProgram.asm.
extern const std::array<std::uint8_t, kBootProgramSize> kBootProgram;

}  // namespace kvx
