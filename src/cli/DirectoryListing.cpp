#include "DirectoryListing.h"

#include "image/DosDateTime.h"

#include <charconv>

namespace kvx::cli {

namespace {

// Columns count characters, not bytes.
void AppendPadded(std::string& text, const std::string& field, std::size_t width) {
  std::size_t chars = 0;
  for (unsigned char c : field)
    if ((c & 0xC0) != 0x80) ++chars;
  text += field;
  text.append(chars >= width ? 1 : width - chars, ' ');
}

}  // namespace

std::string DirectoryListing(const std::string& path, const std::vector<ListEntry>& items, std::uint64_t& bytes) {
  std::string text = "\n Directory of " + path + "\n\n";
  bytes = 0;
  for (const ListEntry& e : items) {
    // The 8.3 name as it shows when it is all the name there is.
    AppendPadded(text, e.longName.empty() ? e.displayName : e.shortName, 13);
    if (e.isDirectory) {
      text += "<DIR>     ";
    } else {
      char size[10];
      const auto end = std::to_chars(size, size + sizeof size, e.size).ptr;
      text.append(sizeof size - static_cast<std::size_t>(end - size), ' ').append(size, end);
    }
    text += "  ";
    text += FormatDosDateTime(e.date, e.time);
    if (!e.longName.empty()) text.append("  ").append(e.longName);
    text += '\n';
    bytes += e.size;
  }
  text += "     " + std::to_string(items.size()) + " entries, " + std::to_string(bytes) + " bytes\n";
  return text;
}

}  // namespace kvx::cli
