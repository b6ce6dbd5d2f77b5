#include "DirectoryListing.h"

#include "ImageAccess.h"

#include "image/DosDateTime.h"
#include "image/FatVolume.h"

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

std::string AttributeLetters(std::uint8_t attributes) {
  std::string letters = "RHSA";
  const std::uint8_t bits[] = {attr::kReadOnly, attr::kHidden, attr::kSystem, attr::kArchive};
  for (std::size_t i = 0; i < letters.size(); ++i)
    if (!(attributes & bits[i])) letters[i] = '-';
  return letters;
}

void DirectoryListing::BeginDirectory(const std::string& path, const std::vector<ListEntry>& all) {
  const std::vector<ListEntry> items = pattern_.empty() ? all : EntriesNamed(pattern_, all, image_.codePage);
  if (items.empty() && !pattern_.empty()) return;
  std::uint64_t total = 0;
  for (const ListEntry& e : items) total += e.size;
  entries += items.size();
  bytes += total;
  if (as_ == As::Json) {
    directories.push_back(DirectoryJson(image_, path, items));
    return;
  }
  text += "\n Directory of " + path + "\n\n";
  for (const ListEntry& e : items) {
    // As mdir has it: the 8.3 name, and the long name last when there is one.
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
    text += "  ";
    text += AttributeLetters(e.attr);
    if (!e.longName.empty()) text.append("  ").append(e.longName);
    text += '\n';
  }
  text += "     " + std::to_string(items.size()) + " entries, " + std::to_string(total) + " bytes\n";
}

TreeVisitor::Next DirectoryListing::Item(const ListEntry& item) {
  return recursive_ && item.isDirectory ? Next::Enter : Next::Continue;
}

TreeVisitor::Next TreeCounts::Item(const ListEntry& item) {
  if (IsWalkableDirectory(item)) {
    ++directories;
    return Next::Enter;
  }
  if (!item.isDirectory) {
    ++files;
    bytes += item.size;
  }
  return Next::Continue;
}

TreeCounts CountTree(FatVolume& image) {
  TreeCounts counts;
  if (!image.EnsureTree()) return counts;
  KeepCurrentDirectory back(image);
  image.ChangeDirectory(DirectoryMove::Root);
  WalkTree(image, counts, kSortDiskOrder, ListDetail::Bare);
  return counts;
}

}  // namespace kvx::cli
