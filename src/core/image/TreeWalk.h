#pragma once
// The one walk over an image's directory tree. It starts at the current
// directory, lists each directory and hands every item to a visitor; when
// the visitor asks, it enters a subdirectory item and walks it the same way
// before going on with the next item. "." and ".." are handed over but never
// entered; the tree itself holds no cycle and no deeper nesting than
// kMaxDirectoryDepth (the tree builder refuses both), so every walk ends.

#include "image/FatVolume.h"

#include <string>
#include <vector>

namespace kvx {

class TreeVisitor {
public:
  enum class Next { Continue, Enter, Stop };  // Enter: walk into this directory item

  virtual ~TreeVisitor() = default;
  // A directory is about to be walked; it is current. `path` is its image path.
  virtual void BeginDirectory(const std::string& path, const std::vector<ListEntry>& items) {
    (void)path;
    (void)items;
  }
  // One item of the current directory.
  virtual Next Item(const ListEntry& item) = 0;
  // The directory's items are done; it is current again.
  virtual void EndDirectory(const std::string& path) { (void)path; }
};

// Walks from the current directory with items in `sortKey` order; the current
// directory is the same afterwards; `detail` says what the items hold. False
// when the walk could not start (no final tree) or the visitor stopped it.
bool WalkTree(FatVolume& image, TreeVisitor& visitor, char sortKey = kSortDiskOrder,
              ListDetail detail = ListDetail::Full);

// The directories the walk can enter: real subdirectories, not "." or "..".
bool IsWalkableDirectory(const ListEntry& item);

}  // namespace kvx
