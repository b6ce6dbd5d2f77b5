#pragma once
// Teledisk (.TD0) files: a 12-byte header, then (packed as a whole with
// advanced compression) an optional comment block and one record per
// track, ended by a track record whose sector count is 255.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvx::td0 {

// Header.
inline constexpr std::size_t kHeaderBytes = 12;
inline constexpr std::size_t kSequence = 2;       // volume of a multi-volume set, from 0
inline constexpr std::size_t kStepping = 7;       // bit 7: a comment block follows
inline constexpr std::size_t kHeaderCrc = 10;     // 16-bit, over bytes 0-9
inline constexpr std::uint8_t kCommentFlag = 0x80;

// Comment block: CRC (16-bit, over the rest of the block), text length
// (16-bit), year - 1900, month 0-11, day, hour, minute, second, then the
// text as NUL-ended lines.
inline constexpr std::size_t kCommentHeaderBytes = 10;

// Track header: sector count, cylinder, head (bit 7: FM), low byte of the
// CRC of the first three bytes.
inline constexpr std::uint8_t kEndOfTracks = 0xFF;
inline constexpr std::uint8_t kTrackHeadMask = 0x7F;

// Sector header: cylinder, head, sector number, size code (128 << code),
// flags, low byte of the CRC of the sector's data.
inline constexpr std::uint8_t kMaxSizeCode = 6;
inline constexpr std::uint8_t kFlagDataError = 0x02;
inline constexpr std::uint8_t kFlagSkipped = 0x10;   // unallocated, left out: no data follows
inline constexpr std::uint8_t kFlagNoData = 0x20;    // ID found but no data: no data follows

// Sector data: 16-bit length (counting the method byte), method, data.
inline constexpr std::uint8_t kRawData = 0;
inline constexpr std::uint8_t kRepeatedPairs = 1;  // entries: 16-bit count, 2-byte pattern
inline constexpr std::uint8_t kRuns = 2;           // entries: 0, n, n bytes; or k, count, 2k bytes repeated

// CRC-16 with polynomial 0xA097, preset 0, bits most significant first.
std::uint16_t Crc(std::span<const std::uint8_t> bytes);

}  // namespace kvx::td0
