// Changing the entries of the current directory, and the tree with them.

#include "image/FatVolume.h"

#include "image/EntryNames.h"
#include "image/LongNames.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/UserInterface.h"

#include <cstring>

namespace kvx {

namespace {

bool Matches(const std::uint8_t* e, const std::uint8_t* name8, const std::uint8_t* ext3) {
  return std::memcmp(e + entry::kName, name8, 8) == 0 && std::memcmp(e + entry::kExt, ext3, 3) == 0;
}

}  // namespace

bool FatVolume::ReadCurrentDirectory(RawDirectory& dir) {
  dir = RawDirectory{};
  if (!currentNodes || currentNodes->IsRoot()) {
    dir.root = true;
    dir.capacity = rootEntries;
    dir.bytes.assign(rootEntries * entry::kSize, 0);
    return ReadBytes(rootStart, static_cast<std::uint32_t>(dir.bytes.size()), dir.bytes.data());
  }
  // A subdirectory is found through the entry the tree walk followed.
  dir.root = false;
  dir.firstCluster = currentNodes->firstCluster;
  std::uint32_t length = 0;
  if (!ReadChain(dir.firstCluster, length, dir.bytes)) return false;
  dir.capacity = length / entry::kSize;
  return dir.capacity != 0;
}

bool FatVolume::WriteCurrentDirectory(const RawDirectory& dir) {
  if (dir.root) return WriteBytes(rootStart, rootEntries * entry::kSize, dir.bytes.data());
  std::vector<std::uint16_t> chain;
  if (!ChainClusters(dir.firstCluster, chain)) return false;
  std::uint32_t pos = 0;
  for (std::uint16_t c : chain) {
    if (pos >= dir.bytes.size()) break;
    const std::uint32_t part = std::min<std::uint32_t>(clusterBytes, static_cast<std::uint32_t>(dir.bytes.size()) - pos);
    if (!WriteCluster(c, dir.bytes.data() + pos, part, true)) return false;
    pos += part;
  }
  return true;
}

// Where a run of `entries` free slots starts (deleted slots and every slot
// from the end mark on are free), and how many clusters a subdirectory must
// grow by to hold it. False when it cannot hold it at all.
bool FatVolume::PlanRun(const RawDirectory& dir, std::uint32_t entries, std::uint32_t& slot, std::uint32_t& grow) {
  std::uint32_t end = 0;
  while (end < dir.capacity && dir.bytes[end * entry::kSize] != entry::kEnd) ++end;
  std::uint32_t runStart = 0, runLength = 0;
  for (std::uint32_t i = 0; i < dir.capacity; ++i) {
    if (i >= end || dir.bytes[i * entry::kSize] == entry::kDeleted) {
      if (runLength++ == 0) runStart = i;
      if (runLength == entries) {
        slot = runStart;
        grow = 0;
        return true;
      }
    } else {
      runLength = 0;
    }
  }
  // The run goes on into new clusters after the free slots at the end.
  if (dir.root) return false;
  const std::uint32_t perCluster = clusterBytes / entry::kSize;
  grow = (entries - runLength + perCluster - 1) / perCluster;
  slot = dir.capacity - runLength;
  return dir.capacity + grow * perCluster <= kMaxDirectoryEntries && FreeClusterCount() >= grow;
}

int FatVolume::DirectoryRoom(std::uint32_t entries) {
  if (!EnsureTree()) return kNoRoom;
  RawDirectory dir;
  std::uint32_t slot = 0, grow = 0;
  if (!ReadCurrentDirectory(dir) || !PlanRun(dir, entries, slot, grow)) return kNoRoom;
  return grow == 0 ? kFreeSlot : kRoomAfterGrowing;
}

int FatVolume::AddDirEntry(const std::uint8_t* newEntry, std::uint32_t* slotOut) {
  RawEntry32 e;
  std::memcpy(e.data(), newEntry, entry::kSize);
  return AddDirEntries({e}, slotOut);
}

int FatVolume::AddDirEntries(const std::vector<RawEntry32>& run, std::uint32_t* firstSlot) {
  if (!EnsureTree() || run.empty()) return kNoRoom;
  RawDirectory dir;
  std::uint32_t slot = 0, grow = 0;
  const auto entries = static_cast<std::uint32_t>(run.size());
  if (!ReadCurrentDirectory(dir) || !PlanRun(dir, entries, slot, grow)) return kNoRoom;
  if (grow != 0) {
    // A full subdirectory takes more clusters, zero-filled.
    std::vector<std::uint16_t> chain;
    if (!ChainClusters(dir.firstCluster, chain)) return kNoRoom;
    std::vector<std::uint16_t> added;
    for (std::uint32_t i = 0; i < grow; ++i) {
      const std::uint16_t c = FirstFreeCluster();
      if (c == 0) break;
      SetFatEntry(c, kFatEndMark);
      added.push_back(c);
    }
    if (added.size() != grow) {
      for (std::uint16_t c : added) SetFatEntry(c, kFatFree);
      return kNoRoom;
    }
    SetFatEntry(chain.back(), added.front());
    for (std::size_t i = 1; i < added.size(); ++i) SetFatEntry(added[i - 1], added[i]);
    if (!WriteFat()) return kNoRoom;
    dir.bytes.resize(dir.bytes.size() + std::size_t{grow} * clusterBytes, 0);
    dir.capacity += grow * (clusterBytes / entry::kSize);
  }
  // The directory must still end right after the new entries.
  const std::uint32_t after = slot + entries;
  std::uint32_t end = 0;
  while (end < dir.capacity && dir.bytes[end * entry::kSize] != entry::kEnd) ++end;
  if (after > end && after < dir.capacity) dir.bytes[after * entry::kSize] = entry::kEnd;
  for (std::uint32_t i = 0; i < entries; ++i)
    std::memcpy(dir.bytes.data() + (slot + i) * entry::kSize, run[i].data(), entry::kSize);
  if (!WriteCurrentDirectory(dir)) return kNoRoom;
  if (firstSlot) *firstSlot = slot;
  return grow == 0 ? kFreeSlot : kRoomAfterGrowing;
}

Status FatVolume::EntryOf(const DirNode& node, RawDirectory& dir, std::uint8_t*& e) {
  if (!EnsureTree()) return Status::Fail(Cause::NoImage);
  const std::string name = DisplayName(node.name.data(), node.ext.data());
  if (ReadCurrentDirectory(dir) && node.slot < dir.capacity) {
    e = dir.bytes.data() + node.slot * entry::kSize;
    if (e[entry::kName] != entry::kDeleted && !(e[entry::kAttr] & attr::kVolumeLabel) &&
        Matches(e, node.name.data(), node.ext.data()))
      return Status();
  }
  if (ui_) ui_->Message("***********************NOTFOUND", "", Buttons::Ok, Icon::None);
  return Status::Fail(Cause::ImageDamaged, name, FormatTextId(kTxtEntryNotWhereTreeSays, {name}));
}

Status FatVolume::DeleteDirEntry(const DirNode& node) {
  RawDirectory dir;
  std::uint8_t* e = nullptr;
  if (Status found = EntryOf(node, dir, e); !found) return found;
  // Long-name entries stand just before their short entry, carrying its checksum.
  const std::uint8_t sum = ShortNameChecksum(e + entry::kName);
  e[entry::kName] = entry::kDeleted;
  for (std::uint32_t j = node.slot; j-- > 0;) {
    std::uint8_t* l = dir.bytes.data() + j * entry::kSize;
    if (l[entry::kAttr] != attr::kLongName || l[0] == entry::kDeleted || l[lfn::kChecksum] != sum) break;
    l[0] = entry::kDeleted;
  }
  return WriteCurrentDirectory(dir) ? Status()
                                    : Status::Fail(Cause::ImageFull, DisplayName(node.name.data(), node.ext.data()));
}

Status FatVolume::ReadDirEntry(const DirNode& node, RawEntry32& out) {
  RawDirectory dir;
  std::uint8_t* e = nullptr;
  if (Status found = EntryOf(node, dir, e); !found) return found;
  std::memcpy(out.data(), e, entry::kSize);
  return Status();
}

Status FatVolume::SetAttributes(std::uint16_t index, std::uint8_t attributes) {
  if (!EnsureTree() || index >= currentNodeCount()) return Status::Fail(Cause::NoImage);
  DirNode& node = (*currentNodes)[index];
  RawDirectory dir;
  std::uint8_t* e = nullptr;
  if (Status found = EntryOf(node, dir, e); !found) return found;
  constexpr std::uint8_t kChangeable = attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kArchive;
  e[entry::kAttr] = static_cast<std::uint8_t>((e[entry::kAttr] & ~kChangeable) | (attributes & kChangeable));
  if (!WriteCurrentDirectory(dir)) return Status::Fail(Cause::ImageFull, DisplayName(node.name.data(), node.ext.data()));
  node.attr = e[entry::kAttr];
  return Status();
}

bool FatVolume::HasRoomFor(std::uint32_t size, std::uint32_t entries) {
  if (!EnsureTree()) return false;
  RawDirectory dir;
  std::uint32_t slot = 0, grow = 0;
  if (!ReadCurrentDirectory(dir) || !PlanRun(dir, entries, slot, grow)) return false;
  return FreeClusterCount() >= ClustersFor(size) + grow;
}

// Links in the tree point at node arrays, not at nodes, so adding or removing
// a node needs no other change.
bool FatVolume::AppendNode(DirNode node) {
  if (!currentNodes) return false;
  if (node.children) node.children->parent = currentNodes;
  currentNodes->nodes.push_back(std::move(node));
  return true;
}

void FatVolume::RemoveNode(std::uint16_t index) {
  if (currentNodes && index < currentNodes->size()) currentNodes->nodes.erase(currentNodes->nodes.begin() + index);
}

}  // namespace kvx
