#pragma once
// Walking a whole image tree the way the file list shows it.

#include "image/FatVolume.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvx::fuzz {

struct TreeListing {
  // One line per entry as a listing shows it: directory path and name (UTF-8),
  // attributes, size, date and time.
  std::vector<std::string> lines;
  // Each directory as the node positions that lead to it from the root.
  std::vector<std::vector<std::uint16_t>> directories;
};

// Lists every directory in every sort order (the orders must agree on the
// entries) and returns the disk-order listing. A directory met twice fails
// the run: the tree must be a tree. The current directory is kept.
TreeListing ListEveryDirectory(FatVolume& image);

// Makes a directory of TreeListing::directories current.
bool EnterDirectory(FatVolume& image, const std::vector<std::uint16_t>& path);

}  // namespace kvx::fuzz
