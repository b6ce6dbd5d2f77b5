#pragma once
// ImageDisk (.IMD) files: an ASCII header line and comment ended by 0x1A,
// then one record per track.

#include <cstdint>

namespace kvx::imd {

inline constexpr char kSignature[] = "IMD ";   // start of the header line
inline constexpr std::uint8_t kCommentEnd = 0x1A;

// Track record: mode, cylinder, head, sector count, size code, then the
// sector numbering map, the optional cylinder and head maps (one byte per
// sector each) and one data record per sector.
inline constexpr std::uint8_t kMaxMode = 5;          // 0-2 FM, 3-5 MFM at 500/300/250 kbps
inline constexpr std::uint8_t kMode250Mfm = 5;
inline constexpr std::uint8_t kMode500Mfm = 3;
inline constexpr std::uint8_t kCylinderMapFlag = 0x80;  // in the head byte
inline constexpr std::uint8_t kHeadMapFlag = 0x40;
inline constexpr std::uint8_t kHeadMask = 0x01;
inline constexpr std::uint8_t kMaxSizeCode = 6;       // 128 << code bytes

// Sector data record types.
inline constexpr std::uint8_t kUnavailable = 0x00;
inline constexpr std::uint8_t kNormal = 0x01;          // sector bytes follow
inline constexpr std::uint8_t kCompressed = 0x02;      // one byte, the whole sector holds it
inline constexpr std::uint8_t kMaxRecordType = 0x08;
// Types 1-8 are normal or compressed (odd / even) for: plain data (1-2),
// deleted data (3-4), data error (5-6), deleted data with error (7-8).
inline constexpr bool IsCompressed(std::uint8_t type) { return type % 2 == 0; }
inline constexpr bool HasDataError(std::uint8_t type) { return type >= 5; }

}  // namespace kvx::imd
