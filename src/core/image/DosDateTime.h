#pragma once
// Dates and times as directory entries hold them.

#include <cstdint>
#include <string>

namespace kvx {

struct DosDateTime {
  std::uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  std::uint16_t time = 0;  // hour << 11 | minute << 5 | second / 2
};

// The host's local date and time now.
DosDateTime CurrentDosDateTime();

// Sets a host file's modification time to a DOS date and time (local time).
bool SetHostFileTime(const std::string& hostPath, std::uint16_t date, std::uint16_t time);

// "2024-03-07 14:05:36"; fields shown as they are stored, even when out of range.
std::string FormatDosDateTime(std::uint16_t date, std::uint16_t time);

}  // namespace kvx
