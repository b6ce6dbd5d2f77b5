#pragma once
// Output for scripts (--json): one JSON document on standard output, in the
// schema the README describes. Its "version" changes only when a field
// changes meaning or goes; new fields may be added within a version.

#include "OptionTable.h"

#include "image/DirEntry.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace kvx {
class FatVolume;
}

namespace kvx::cli {

using Json = nlohmann::ordered_json;

inline constexpr int kJsonVersion = 1;

// The --json option of the commands that have it.
options::OptionDef JsonOption();

// A document with its version first.
Json JsonDocument();
// Prints it indented, names that are not UTF-8 mended rather than refused.
void PrintJson(std::ostream& out, const Json& document);

// "2024-03-07T14:05:36" (local time, as the entry holds it); null when the
// stored date or time is no real one.
Json IsoDateTime(std::uint16_t date, std::uint16_t time);
// {"read_only": ..., "hidden": ..., "system": ..., "archive": ...}
Json AttributesJson(std::uint8_t attributes);
// One entry of the image's current directory.
Json EntryJson(FatVolume& image, const ListEntry& entry);
// The entries of the current directory, "." and ".." left out.
Json DirectoryJson(FatVolume& image, const std::string& path, const std::vector<ListEntry>& entries);
// The volume label, null when there is none.
Json LabelJson(FatVolume& image, int codePage);
// The serial number as DIR shows it, "1A2B-3C4D"; null without one.
Json SerialJson(const FatVolume& image);
// The same as text, "(none)" without one.
std::string SerialText(const FatVolume& image);

}  // namespace kvx::cli
