#pragma once
// One directory as ls prints it: the names as mdir shows them (the 8.3 name,
// the size, the date and, when there is one, the long name) and a count.

#include "image/DirEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvx::cli {

// `bytes` gets the sum of the sizes.
std::string DirectoryListing(const std::string& path, const std::vector<ListEntry>& items, std::uint64_t& bytes);

}  // namespace kvx::cli
