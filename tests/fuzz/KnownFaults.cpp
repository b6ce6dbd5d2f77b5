#include "KnownFaults.h"

#include <cstdlib>

namespace kvx::fuzz {

namespace {

// The position of a node in its directory is 16-bit.
constexpr std::size_t kMaxNodes = 65536;

bool BlankExtension(const DirNode& n) { return n.ext[0] == ' ' && n.ext[1] == ' ' && n.ext[2] == ' '; }

bool Damaged(const NodeArray& nodes, bool root) {
  if (nodes.size() >= kMaxNodes) return true;
  // A "." whose cluster is an end mark: edits inside the directory crash.
  if (!root && !nodes.empty() && nodes[0].IsDot() && nodes[0].cluster >= kFatChainEnd) return true;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const DirNode& n = nodes[i];
    if (!n.children) continue;
    if (n.children == n.owned.get()) {
      if (Damaged(*n.owned, false)) return true;
      continue;
    }
    // "." and ".." are linked wherever they stand and whatever their extension.
    const bool proper = !root && BlankExtension(n) && ((i == 0 && n.IsDot()) || (i == 1 && n.IsDotDot()));
    if (!proper) return true;
  }
  return false;
}

}  // namespace

bool HitsKnownFault(const FatVolume& image) {
  static const bool all = [] {
    const char* v = std::getenv("KAVORNIX_FUZZ_ALL");
    return v && *v && *v != '0';
  }();
  return !all && image.rootNodes && Damaged(*image.rootNodes, true);
}

}  // namespace kvx::fuzz
