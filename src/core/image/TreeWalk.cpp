#include "image/TreeWalk.h"

namespace kvx {

namespace {

bool WalkDirectory(FatVolume& image, TreeVisitor& visitor, char sortKey, ListDetail detail, unsigned depth) {
  std::string path;
  std::vector<ListEntry> items;
  if (depth > kMaxDirectoryDepth || !image.GetCurrentPath(path) || !image.FillListEntries(sortKey, items, detail))
    return false;
  visitor.BeginDirectory(path, items);
  for (const ListEntry& item : items) {
    const TreeVisitor::Next next = visitor.Item(item);
    if (next == TreeVisitor::Next::Stop) return false;
    if (next != TreeVisitor::Next::Enter || !IsWalkableDirectory(item)) continue;
    KeepCurrentDirectory back(image);
    if (image.ChangeDirectory(DirectoryMove::Enter, item.nodeIndex) &&
        !WalkDirectory(image, visitor, sortKey, detail, depth + 1))
      return false;
  }
  visitor.EndDirectory(path);
  return true;
}

}  // namespace

// The tree holds dot entries only as "." and ".." of a subdirectory.
bool IsWalkableDirectory(const ListEntry& item) { return item.isDirectory != 0 && item.rawName[0] != '.'; }

bool WalkTree(FatVolume& image, TreeVisitor& visitor, char sortKey, ListDetail detail) {
  if (!image.EnsureTree()) return false;
  KeepCurrentDirectory back(image);
  return WalkDirectory(image, visitor, sortKey, detail, 0);
}

}  // namespace kvx
