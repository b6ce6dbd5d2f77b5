// The in-memory directory tree, the current directory and the file list.

#include "image/EntryNames.h"
#include "image/HostNames.h"
#include "image/FatVolume.h"

#include <algorithm>
#include <cstring>

namespace kvx {

namespace {
// DOS paths end at 64 characters, some 30 levels; deeper trees are damaged.
constexpr unsigned kMaxDirectoryDepth = 256;

const std::uint8_t kDotName[8] = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
const std::uint8_t kDotDotName[8] = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' '};

bool IsLive(const std::uint8_t* e) {
  return e[entry::kName] != entry::kDeleted && (e[entry::kAttr] & attr::kVolumeLabel) == 0;
}
}  // namespace

bool DirNode::IsDot() const { return std::memcmp(name.data(), kDotName, 8) == 0; }
bool DirNode::IsDotDot() const { return std::memcmp(name.data(), kDotDotName, 8) == 0; }

DirNode EntryToNode(const std::uint8_t* e) {
  DirNode n;
  std::memcpy(n.name.data(), e + entry::kName, 8);
  std::memcpy(n.ext.data(), e + entry::kExt, 3);
  n.attr = e[entry::kAttr];
  n.time = boot::Get16(e, entry::kTime);
  n.date = boot::Get16(e, entry::kDate);
  n.cluster = boot::Get16(e, entry::kCluster);
  n.size = boot::Get32(e, entry::kFileSize);
  return n;
}

bool FatVolume::EnsureTree() {
  if (!fileSystemReady) return false;
  if (treeCached) return true;
  if (treeBuilt) {
    rootNodes.reset();
    currentNodes = nullptr;
    treeBuilt = false;
  }
  treeError_.clear();
  if (!LoadFat()) {
    treeError_ = "the boot sector or the allocation table cannot be read";
    return false;
  }
  hasLabel = false;
  std::vector<std::uint8_t> root(rootEntries * entry::kSize, 0);
  ReadBytes(rootStart, static_cast<std::uint32_t>(root.size()), root.data());
  std::unique_ptr<NodeArray> nodes;
  const bool ok = BuildNodeArray(root.data(), rootEntries, nullptr, imagePresent, nodes);
  if (ok) {
    rootNodes = std::move(nodes);
    currentNodes = rootNodes.get();
    currentPath = "\\";
  }
  treeBuilt = ok;
  treeCached = ok && imagePresent;
  return treeCached;
}

bool FatVolume::BuildNodeArray(const std::uint8_t* entries, std::uint32_t maxEntries, NodeArray* parent,
                               bool recurse, std::unique_ptr<NodeArray>& out) {
  // Each directory cluster may be read once: a second visit is a cycle or a
  // cross-linked directory.
  std::vector<bool> visited(dataClusters + 2, false);
  return BuildNodes(entries, maxEntries, parent, recurse, visited, 0, out);
}

bool FatVolume::BuildNodes(const std::uint8_t* entries, std::uint32_t maxEntries, NodeArray* parent,
                           bool recurse, std::vector<bool>& visited, unsigned depth,
                           std::unique_ptr<NodeArray>& out) {
  out.reset();
  if (depth > kMaxDirectoryDepth) {
    treeError_ = "directories are nested too deep";
    return false;
  }
  auto inBounds = [&](std::uint32_t i) {
    return i < maxEntries && entries[i * entry::kSize] != entry::kEnd;
  };
  std::uint32_t count = 0;
  for (std::uint32_t i = 0; inBounds(i); ++i)
    if (IsLive(entries + i * entry::kSize)) ++count;

  auto nodes = std::make_unique<NodeArray>();
  nodes->reserve(count);
  for (std::uint32_t i = 0; inBounds(i); ++i) {
    const std::uint8_t* e = entries + i * entry::kSize;
    if (e[entry::kName] == entry::kDeleted) continue;
    if (e[entry::kAttr] & attr::kVolumeLabel) {
      // Long-name entries (0x0F) carry the label bit but are not labels.
      if (e[entry::kAttr] != attr::kLongName) {
        hasLabel = true;
        std::memcpy(volumeLabel.data(), e + entry::kName, 11);
      }
      continue;
    }
    nodes->push_back(EntryToNode(e));
  }

  if (recurse) {
    NodeArray* self = nodes.get();
    for (DirNode& node : *nodes) {
      if (!node.IsDirectory()) continue;
      if (node.IsDotDot()) {
        node.children = parent;
      } else if (node.IsDot()) {
        node.children = self;
      } else {
        std::vector<std::uint16_t> clusters;
        std::vector<std::uint8_t> bytes;
        std::uint32_t length = 0;
        bool ok = ChainClusters(node.cluster, clusters);
        for (std::uint16_t c : clusters) {
          ok = ok && !visited[c];
          if (ok) visited[c] = true;
        }
        std::unique_ptr<NodeArray> sub;
        ok = ok && ReadChain(node.cluster, length, bytes) &&
             BuildNodes(bytes.data(), length / entry::kSize, self, true, visited, depth + 1, sub) && !sub->empty();
        if (!ok) {
          if (treeError_.empty())
            treeError_ = "the directory " + DisplayName(node.name.data(), node.ext.data()) + " is damaged";
          return false;
        }
        node.owned = std::move(sub);
        node.children = node.owned.get();
      }
    }
  }
  out = std::move(nodes);
  return true;
}

bool FatVolume::ChangeDirectory(DirectoryMove move, std::uint16_t index) {
  if (!EnsureTree()) return false;
  if (move == DirectoryMove::Root) {
    currentNodes = rootNodes.get();
    currentPath = "\\";
    return true;
  }
  if (move == DirectoryMove::Parent) {
    if (currentNodes == rootNodes.get()) return false;
    index = 1;
  }
  if (!currentNodes || index >= currentNodes->size()) return false;
  DirNode& node = (*currentNodes)[index];
  if (!node.children) return false;
  if (node.IsDotDot()) {
    const std::size_t cut = currentPath.rfind('\\');
    currentPath = (cut == 0 || cut == std::string::npos) ? "\\" : currentPath.substr(0, cut);
  } else if (!node.IsDot()) {
    if (currentPath == "\\") currentPath.clear();
    currentPath += '\\';
    currentPath += DisplayName(node.name.data(), node.ext.data());
  }
  currentNodes = node.children;
  return true;
}

bool FatVolume::ChangeDirectoryByName(const std::string& hostName) {
  const ShortName wanted = ShortNameForHost(hostName, codePage);
  if (!EnsureTree()) return false;
  const int index = FindNode(wanted.name.data(), wanted.ext.data());
  return index >= 0 && ChangeDirectory(DirectoryMove::Enter, static_cast<std::uint16_t>(index));
}

int FatVolume::FindNode(const std::uint8_t* name8, const std::uint8_t* ext3) const {
  if (!currentNodes) return -1;
  for (std::size_t i = 0; i < currentNodes->size(); ++i) {
    const DirNode& node = (*currentNodes)[i];
    if (std::memcmp(node.name.data(), name8, 8) == 0 && std::memcmp(node.ext.data(), ext3, 3) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

bool FatVolume::GetCurrentPath(std::string& out, std::size_t maxLength) {
  EnsureTree();
  if (!treeBuilt) return false;
  out = "\\";
  if (treeCached) {
    if (maxLength != 0 && currentPath.size() >= maxLength) return false;
    out = currentPath;
  }
  return true;
}

std::uint32_t FatVolume::ListCount() {
  EnsureTree();
  if (!treeBuilt || !currentNodes) return 0;
  const std::uint32_t count = currentNodeCount();
  return (count > 0 && (*currentNodes)[0].name[0] == '.' && (*currentNodes)[0].name[1] == ' ') ? count - 1
                                                                                                 : count;
}

bool FatVolume::FillListEntries(char sortKey, std::vector<ListEntry>& items) {
  items.clear();
  EnsureTree();
  if (!treeBuilt || !currentNodes) return false;
  const NodeArray& nodes = *currentNodes;
  std::size_t start = (!nodes.empty() && nodes[0].name[0] == '.' && nodes[0].name[1] == ' ') ? 1 : 0;
  items.reserve(nodes.size() - start);
  for (std::size_t i = start; i < nodes.size(); ++i) {
    const DirNode& n = nodes[i];
    ListEntry item;
    item.rawName = n.name;
    item.rawExt = n.ext;
    item.displayName = DisplayName(n.name.data(), n.ext.data());
    item.attr = n.attr;
    item.isDirectory = n.IsDirectory() ? 1 : 0;
    item.time = n.time;
    item.date = n.date;
    item.size = n.size;
    item.nodeIndex = static_cast<std::uint16_t>(i);
    items.push_back(std::move(item));
  }
  if (sortKey != kSortDiskOrder)
    std::sort(items.begin(), items.end(),
              [sortKey](const ListEntry& a, const ListEntry& b) { return CompareItems(a, b, sortKey) < 0; });
  return true;
}

bool FatVolume::GetVolumeLabel(std::string& out) {
  EnsureTree();
  if (!treeBuilt || !hasLabel) {
    out.clear();
    return false;
  }
  out.assign(volumeLabel.begin(), volumeLabel.end());
  return true;
}

int CompareItems(const ListEntry& a, const ListEntry& b, char key) {
  if (a.isDirectory != b.isDirectory) return a.isDirectory ? -1 : 1;
  auto names = [&] { return std::memcmp(a.rawName.data(), b.rawName.data(), 8); };
  auto exts = [&] { return std::memcmp(a.rawExt.data(), b.rawExt.data(), 3); };
  auto then = [](int first, auto next) { return first != 0 ? first : next(); };
  auto nameThenExt = [&] { return then(names(), exts); };
  auto less = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (key) {
    case kSortName: return nameThenExt();
    case kSortExtension: return then(exts(), names);
    case kSortSize: return then(less(a.size, b.size), nameThenExt);
    case kSortDate: return then(less(a.date, b.date), [&] { return then(less(a.time, b.time), nameThenExt); });
    default: return 0;
  }
}

}  // namespace kvx
