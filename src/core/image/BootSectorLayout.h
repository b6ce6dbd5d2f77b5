#pragma once
// Offsets of the boot sector and its parameter block (little-endian).

#include <cstddef>
#include <cstdint>

namespace kvx::boot {

inline constexpr std::size_t kJump = 0x00;             // 3 bytes, EB 3C 90
inline constexpr std::size_t kOemName = 0x03;          // 8 bytes
inline constexpr std::size_t kBytesPerSector = 0x0B;   // 16-bit
inline constexpr std::size_t kSectorsPerCluster = 0x0D;
inline constexpr std::size_t kReservedSectors = 0x0E;  // 16-bit
inline constexpr std::size_t kFatCount = 0x10;
inline constexpr std::size_t kRootEntries = 0x11;      // 16-bit
inline constexpr std::size_t kTotalSectors16 = 0x13;   // 16-bit
inline constexpr std::size_t kMedia = 0x15;
inline constexpr std::size_t kSectorsPerFat = 0x16;    // 16-bit
inline constexpr std::size_t kSectorsPerTrack = 0x18;  // 16-bit
inline constexpr std::size_t kHeads = 0x1A;            // 16-bit
inline constexpr std::size_t kHiddenSectors = 0x1C;    // 32-bit
inline constexpr std::size_t kTotalSectors32 = 0x20;   // 32-bit
inline constexpr std::size_t kDriveNumber = 0x24;
inline constexpr std::size_t kReserved = 0x25;
inline constexpr std::size_t kExtendedSignature = 0x26;
// The value there when a serial number and a label follow.
inline constexpr std::uint8_t kExtendedSignatureValue = 0x29;
inline constexpr std::size_t kSerialNumber = 0x27;     // 32-bit
inline constexpr std::size_t kVolumeLabel = 0x2B;      // 11 bytes
inline constexpr std::size_t kFileSystemType = 0x36;   // 8 bytes
inline constexpr std::size_t kBootCode = 0x3E;
inline constexpr std::size_t kSignature = 0x1FE;       // 55 AA

inline constexpr std::size_t kHeadBytes = 62;          // bytes kept in bootHead
inline constexpr std::size_t kSectorBytes = 512;

inline std::uint16_t Get16(const std::uint8_t* p, std::size_t at) {
  return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p, std::size_t at) {
  return p[at] | (p[at + 1] << 8) | (p[at + 2] << 16) | (static_cast<std::uint32_t>(p[at + 3]) << 24);
}
inline void Put16(std::uint8_t* p, std::size_t at, std::uint16_t v) {
  p[at] = static_cast<std::uint8_t>(v);
  p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::size_t at, std::uint32_t v) {
  Put16(p, at, static_cast<std::uint16_t>(v));
  Put16(p, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// The volume's sectors: the 16-bit field, or the 32-bit one when it is 0.
inline std::uint32_t TotalSectors(const std::uint8_t* head) {
  const std::uint32_t small = Get16(head, kTotalSectors16);
  return small != 0 ? small : Get32(head, kTotalSectors32);
}

// The bytes a boot sector declares for its volume (capped to 32 bits).
inline std::uint32_t DeclaredBytes(const std::uint8_t* head) {
  const std::uint64_t bytes = std::uint64_t{Get16(head, kBytesPerSector)} * TotalSectors(head);
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
}

}  // namespace kvx::boot
