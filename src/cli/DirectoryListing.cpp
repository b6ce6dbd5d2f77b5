#include "DirectoryListing.h"

#include "image/DosDateTime.h"

#include <cstdio>

namespace kvx::cli {

namespace {

// Columns count characters, not bytes.
std::string PadRight(const std::string& text, std::size_t width) {
  std::size_t chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars >= width ? text + " " : text + std::string(width - chars, ' ');
}

}  // namespace

std::string DirectoryListing(const std::string& path, const std::vector<ListEntry>& items, std::uint64_t& bytes) {
  std::string text = "\n Directory of " + path + "\n\n";
  bytes = 0;
  for (const ListEntry& e : items) {
    char size[16];
    if (e.isDirectory) std::snprintf(size, sizeof size, "%-10s", "<DIR>");
    else std::snprintf(size, sizeof size, "%10u", e.size);
    // The 8.3 name as it shows when it is all the name there is.
    text += PadRight(e.longName.empty() ? e.displayName : e.shortName, 13) + size + "  " +
            FormatDosDateTime(e.date, e.time);
    if (!e.longName.empty()) text += "  " + e.longName;
    text += '\n';
    bytes += e.size;
  }
  text += "     " + std::to_string(items.size()) + " entries, " + std::to_string(bytes) + " bytes\n";
  return text;
}

}  // namespace kvx::cli
