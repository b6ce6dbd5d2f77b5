#pragma once
// The floppy formats the program creates and converts to.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kvx {

struct FormatRow {
  std::string_view choiceText;  // as the format lists show it; empty for extra rows
  std::uint16_t capacityKb;
  std::uint8_t cylinders;
  std::uint8_t sectorsPerTrack;
  std::uint8_t heads;
  std::uint8_t fatSectors;
};

// Rows 0-7 are the standard formats, 8 and 9 the non-standard ones; rows 10-20
// are kept in the table but no list offers them.
inline constexpr std::size_t kStandardRowCount = 8;
inline constexpr std::size_t kChoiceRowCount = 10;
inline constexpr std::size_t kRow144 = 6;  // the format lists' default

extern const std::array<FormatRow, 21> FormatTable;

// Parameter-block values a row gives (what BuildParameterBlock writes).
struct RowParameters {
  std::uint8_t sectorsPerCluster;
  std::uint16_t rootEntries;
  std::uint16_t totalSectors;
  std::uint8_t media;
  std::uint32_t ImageBytes() const { return totalSectors * 512u; }
};
RowParameters ParametersForRow(std::size_t row);

// Writes offsets 0x0B-0x25 of a 512-byte boot sector from a row; every other
// byte stays as it was.
void BuildParameterBlock(std::size_t row, std::uint8_t* sector);

// Finds a choice row by its choice text ("1.44 Mb") or size ("1.44M", "1440K",
// "1440", "720KB"), ignoring case and blanks.
std::optional<std::size_t> FindFormatRow(std::string_view text);

}  // namespace kvx
