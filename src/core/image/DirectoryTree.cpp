// The in-memory directory tree, the current directory and the file list.

#include "image/EntryNames.h"
#include "image/LongNames.h"
#include "image/HostNames.h"
#include "image/FatVolume.h"

#include <algorithm>
#include <cstring>

#include "shell/CodePage.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

namespace kvx {

namespace {

const std::uint8_t kDotName[8] = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
const std::uint8_t kDotDotName[8] = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' '};
const std::uint8_t kBlankExt[3] = {' ', ' ', ' '};

// "." in slot 0 and ".." in slot 1 of a subdirectory, blank extensions and
// directory attributes: the only dot entries the tree links.
DirNode::Link LinkOf(const std::uint8_t* e, std::uint32_t slot, bool root) {
  if (root || slot > 1 || !(e[entry::kAttr] & attr::kDirectory)) return DirNode::Link::None;
  if (std::memcmp(e + entry::kExt, kBlankExt, 3) != 0) return DirNode::Link::None;
  if (std::memcmp(e + entry::kName, slot == 0 ? kDotName : kDotDotName, 8) != 0) return DirNode::Link::None;
  return slot == 0 ? DirNode::Link::Self : DirNode::Link::Parent;
}

}  // namespace

bool NodeArray::HoldsOnlyDots() const {
  return std::all_of(nodes.begin(), nodes.end(), [](const DirNode& n) { return n.IsDotEntry(); });
}

DirNode EntryToNode(const std::uint8_t* e) {
  DirNode n;
  std::memcpy(n.name.data(), e + entry::kName, 8);
  std::memcpy(n.ext.data(), e + entry::kExt, 3);
  n.attr = e[entry::kAttr];
  n.time = boot::Get16(e, entry::kTime);
  n.date = boot::Get16(e, entry::kDate);
  n.cluster = boot::Get16(e, entry::kCluster);
  n.size = boot::Get32(e, entry::kFileSize);
  n.caseFlags = e[caseflag::kOffset] & (caseflag::kLowerBase | caseflag::kLowerExt);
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
  treeStatus_ = Status();
  if (!LoadFat()) {
    treeStatus_ = Status::Fail(Cause::NotAnImage, {}, FormatTextId(kTxtNoFat12Layout, {""}));
    return false;
  }
  hasLabel = false;
  std::vector<std::uint8_t> root(rootEntries * entry::kSize, 0);
  ReadBytes(rootStart, static_cast<std::uint32_t>(root.size()), root.data());
  std::unique_ptr<NodeArray> nodes;
  treeStatus_ = BuildNodeArray(root.data(), rootEntries, nullptr, 0, imagePresent, nodes);
  const bool ok = treeStatus_.ok();
  if (ok) {
    rootNodes = std::move(nodes);
    currentNodes = rootNodes.get();
    currentPath = "\\";
  }
  treeBuilt = ok;
  treeCached = ok && imagePresent;
  return treeCached;
}

// The state of one tree build: each directory cluster may be read once (a
// second visit is a cycle or a cross-linked directory); the path names the
// directory in messages.
struct FatVolume::TreeBuild {
  bool recurse = false;
  std::vector<bool> visited;
  std::string path;
};

Status FatVolume::BuildNodeArray(const std::uint8_t* entries, std::uint32_t maxEntries, NodeArray* parent,
                                 std::uint16_t firstCluster, bool recurse, std::unique_ptr<NodeArray>& out) {
  TreeBuild build{recurse, std::vector<bool>(dataClusters + 2, false), {}};
  return BuildNodes(build, entries, maxEntries, parent, firstCluster, 0, out);
}

Status FatVolume::BuildNodes(TreeBuild& build, const std::uint8_t* entries, std::uint32_t maxEntries,
                             NodeArray* parent, std::uint16_t firstCluster, unsigned depth,
                             std::unique_ptr<NodeArray>& out) {
  out.reset();
  auto damaged = [&](int text, const std::string& what) {
    return Status::Fail(Cause::ImageDamaged, what, FormatTextId(text, {what}));
  };
  const std::string shownPath = build.path.empty() ? "\\" : build.path;
  if (depth > kMaxDirectoryDepth)
    return Status::Fail(Cause::ImageDamaged, shownPath,
                        FormatTextId(kTxtNestedTooDeep, {static_cast<unsigned long>(kMaxDirectoryDepth)}));
  std::uint32_t used = 0;
  while (used < maxEntries && entries[used * entry::kSize] != entry::kEnd) ++used;
  if (used > kMaxDirectoryEntries) return damaged(kTxtDirectoryTooLarge, shownPath);

  const bool root = parent == nullptr && firstCluster == 0;
  auto nodes = std::make_unique<NodeArray>();
  nodes->parent = parent;
  nodes->firstCluster = firstCluster;
  LongNameReader longNames;
  for (std::uint32_t i = 0; i < used; ++i) {
    const std::uint8_t* e = entries + i * entry::kSize;
    // Long-name entries (0x0F) carry the label bit but are not labels.
    if (root && e[entry::kName] != entry::kDeleted && (e[entry::kAttr] & attr::kVolumeLabel) &&
        e[entry::kAttr] != attr::kLongName) {
      hasLabel = true;
      std::memcpy(volumeLabel.data(), e + entry::kName, 11);
    }
    if (longNames.Take(e, i)) continue;
    DirNode node = EntryToNode(e);
    node.slot = i;
    node.firstSlot = i;
    node.link = LinkOf(e, i, root);
    if (const auto found = longNames.Finish(e); found && node.link == DirNode::Link::None) {
      node.longName = found->name;
      node.firstSlot = found->firstSlot;
    }
    nodes->nodes.push_back(std::move(node));
  }
  if (!root && nodes->empty()) return damaged(kTxtDirectoryHoldsNoEntry, shownPath);

  if (build.recurse) {
    NodeArray* self = nodes.get();
    for (DirNode& node : *nodes) {
      // Entries named "." or ".." out of their place would lead back up the tree.
      if (!node.IsDirectory() || node.name[0] == '.') continue;
      const std::string outer = build.path;
      build.path += "\\" + ShownName(node);
      std::vector<std::uint16_t> clusters;
      if (!ChainClusters(node.cluster, clusters)) return damaged(kTxtDirectoryUnreadable, build.path);
      for (std::uint16_t c : clusters) {
        if (build.visited[c]) return damaged(kTxtDirectoryReachedTwice, build.path);
        build.visited[c] = true;
      }
      std::vector<std::uint8_t> bytes;
      std::uint32_t length = 0;
      if (!ReadChain(node.cluster, length, bytes)) return damaged(kTxtDirectoryUnreadable, build.path);
      Status built = BuildNodes(build, bytes.data(), length / entry::kSize, self, node.cluster, depth + 1,
                                node.children);
      if (!built) return built;
      build.path = outer;
    }
  }
  out = std::move(nodes);
  return Status();
}

bool FatVolume::ChangeDirectory(DirectoryMove move, std::uint16_t index) {
  if (!EnsureTree()) return false;
  NodeArray* target = nullptr;
  if (move == DirectoryMove::Root) {
    currentNodes = rootNodes.get();
    currentPath = "\\";
    return true;
  }
  if (!currentNodes) return false;
  const DirNode* node = nullptr;
  if (move == DirectoryMove::Enter) {
    if (index >= currentNodes->size()) return false;
    node = &(*currentNodes)[index];
    if (node->IsDot()) return true;
  }
  if (move == DirectoryMove::Parent || node->IsDotDot()) {
    target = currentNodes->parent;
    if (!target) return false;
    const std::size_t cut = currentPath.rfind('\\');
    currentPath = (cut == 0 || cut == std::string::npos) ? "\\" : currentPath.substr(0, cut);
  } else {
    target = node->children.get();
    if (!target) return false;
    if (currentPath == "\\") currentPath.clear();
    currentPath += '\\';
    currentPath += ShownName(*node);
  }
  currentNodes = target;
  return true;
}

bool FatVolume::ChangeDirectoryByName(const std::string& name) {
  if (!EnsureTree()) return false;
  const int index = FindByName(name);
  return index >= 0 && ChangeDirectory(DirectoryMove::Enter, static_cast<std::uint16_t>(index));
}

int FatVolume::FindByName(const std::string& name) const {
  if (!currentNodes) return -1;
  for (std::size_t i = 0; i < currentNodes->size(); ++i) {
    const DirNode& node = (*currentNodes)[i];
    if (node.IsDotEntry()) continue;
    if ((!node.longName.empty() && SameFileName(name, node.longName)) ||
        SameFileName(name, StoredShortName(node.name.data(), node.ext.data(), codePage)))
      return static_cast<int>(i);
  }
  return -1;
}

std::string FatVolume::ShownName(const DirNode& node) const {
  if (!node.longName.empty()) return node.longName;
  return ShownShortName(node.name.data(), node.ext.data(), node.caseFlags, codePage);
}

std::string FatVolume::NameOnHost(const DirNode& node) const {
  if (!node.longName.empty()) return node.longName;
  return CasedShortName(node.name.data(), node.ext.data(), node.caseFlags, codePage);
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
  return (count > 0 && (*currentNodes)[0].IsDot()) ? count - 1 : count;
}

bool FatVolume::FillListEntries(char sortKey, std::vector<ListEntry>& items, ListDetail detail) {
  items.clear();
  EnsureTree();
  if (!treeBuilt || !currentNodes) return false;
  const NodeArray& nodes = *currentNodes;
  const std::size_t start = (!nodes.empty() && nodes[0].IsDot()) ? 1 : 0;
  items.reserve(nodes.size() - start);
  const bool names = detail == ListDetail::Full || sortKey != kSortDiskOrder;
  for (std::size_t i = start; i < nodes.size(); ++i) {
    const DirNode& n = nodes[i];
    ListEntry item;
    item.rawName = n.name;
    item.rawExt = n.ext;
    if (names) {
      item.displayName = n.IsDotEntry() ? DisplayName(n.name.data(), n.ext.data()) : ShownName(n);
      item.shortName = StoredShortName(n.name.data(), n.ext.data(), codePage);
      item.hostName = n.IsDotEntry() ? item.displayName : NameOnHost(n);
      item.longName = n.longName;
    }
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

namespace {

// A name for sorting: folded to one case, split into name and type (after
// the last dot).
struct SortName {
  std::u16string name, type;
  explicit SortName(const ListEntry& e) {
    std::u16string all = Utf8ToUtf16(e.displayName);
    for (char16_t& c : all)
      if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c = static_cast<char16_t>(c - 0x20);
    const std::size_t dot = all.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0) {
      name = all;
    } else {
      name = all.substr(0, dot);
      type = all.substr(dot + 1);
    }
  }
};

}  // namespace

int CompareItems(const ListEntry& a, const ListEntry& b, char key) {
  if (a.isDirectory != b.isDirectory) return a.isDirectory ? -1 : 1;
  const SortName x(a), y(b);
  auto order = [](const auto& p, const auto& q) { return p < q ? -1 : (q < p ? 1 : 0); };
  auto then = [](int first, auto next) { return first != 0 ? first : next(); };
  auto nameThenType = [&] { return then(order(x.name, y.name), [&] { return order(x.type, y.type); }); };
  switch (key) {
    case kSortName: return nameThenType();
    case kSortExtension: return then(order(x.type, y.type), [&] { return order(x.name, y.name); });
    case kSortSize: return then(order(a.size, b.size), nameThenType);
    case kSortDate:
      return then(order(a.date, b.date), [&] { return then(order(a.time, b.time), nameThenType); });
    default: return 0;
  }
}

}  // namespace kvx
