#include "ImageWalk.h"

#include "FuzzCheck.h"

#include "image/DosDateTime.h"
#include "shell/CodePage.h"

#include <algorithm>
#include <set>

namespace kvx::fuzz {

namespace {

// The orders besides the disk's own, which the listing is made in.
constexpr char kSortKeys[] = {kSortName, kSortExtension, kSortSize, kSortDate};

bool IsDotName(const std::string& name) { return name == "." || name == ".."; }

// As a listing shows the entry.
std::string Line(const std::string& path, const ListEntry& e, int codePage) {
  return OemToUtf8(path + "|" + e.displayName, codePage) + "|" + std::to_string(e.attr) + "|" +
         std::to_string(e.size) + "|" + FormatDosDateTime(e.date, e.time);
}

class Walker {
public:
  explicit Walker(FatVolume& image) : image_(image) {}

  void Walk(std::vector<std::uint16_t>& where) {
    Check(seen_.insert(image_.currentNodes).second, "a directory met twice in the tree");
    listing_.directories.push_back(where);
    std::string path;
    image_.GetCurrentPath(path);
    std::vector<ListEntry> items;
    image_.FillListEntries(kSortDiskOrder, items);
    std::vector<std::string> lines;
    std::vector<std::uint16_t> expected;
    for (const ListEntry& e : items) {
      lines.push_back(Line(path, e, image_.codePage));
      expected.push_back(e.nodeIndex);
    }
    std::sort(expected.begin(), expected.end());
    for (char key : kSortKeys) {
      std::vector<ListEntry> sorted;
      image_.FillListEntries(key, sorted);
      std::vector<std::uint16_t> again;
      for (const ListEntry& e : sorted) again.push_back(e.nodeIndex);
      std::sort(again.begin(), again.end());
      Check(again == expected, "a sort order lists other entries");
    }
    listing_.lines.insert(listing_.lines.end(), lines.begin(), lines.end());
    for (const ListEntry& e : items) {
      if (!e.isDirectory || IsDotName(e.displayName)) continue;
      KeepCurrentDirectory keep(image_);
      if (!image_.ChangeDirectory(DirectoryMove::Enter, e.nodeIndex)) continue;
      where.push_back(e.nodeIndex);
      Walk(where);
      where.pop_back();
    }
  }

  TreeListing Take() { return std::move(listing_); }

private:
  FatVolume& image_;
  std::set<const NodeArray*> seen_;
  TreeListing listing_;
};

}  // namespace

TreeListing ListEveryDirectory(FatVolume& image) {
  if (!image.EnsureTree()) return {};
  KeepCurrentDirectory keep(image);
  image.ChangeDirectory(DirectoryMove::Root);
  Walker walker(image);
  std::vector<std::uint16_t> where;
  walker.Walk(where);
  return walker.Take();
}

bool EnterDirectory(FatVolume& image, const std::vector<std::uint16_t>& path) {
  if (!image.ChangeDirectory(DirectoryMove::Root)) return false;
  for (std::uint16_t index : path)
    if (!image.ChangeDirectory(DirectoryMove::Enter, index)) return false;
  return true;
}

}  // namespace kvx::fuzz
