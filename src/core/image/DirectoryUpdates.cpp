// Changing the entries of the current directory, and the tree with them.

#include "image/FatVolume.h"

#include "image/EntryNames.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/UserInterface.h"

#include <cstring>

namespace kvx {

namespace {

bool Matches(const std::uint8_t* e, const std::uint8_t* name8, const std::uint8_t* ext3) {
  return std::memcmp(e + entry::kName, name8, 8) == 0 && std::memcmp(e + entry::kExt, ext3, 3) == 0;
}

// Checksum of a short name, as its long-name entries carry it at offset 13.
std::uint8_t ShortNameChecksum(const std::uint8_t* e) {
  std::uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + e[i]);
  return sum;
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

int FatVolume::DirectoryRoom() {
  if (!EnsureTree()) return kNoRoom;
  RawDirectory dir;
  if (!ReadCurrentDirectory(dir)) return kNoRoom;
  for (std::uint32_t i = 0; i < dir.capacity; ++i) {
    const std::uint8_t first = dir.bytes[i * entry::kSize];
    if (first == entry::kDeleted || first == entry::kEnd) return kFreeSlot;
  }
  return (!dir.root && dir.capacity < kMaxDirectoryEntries && FirstFreeCluster() != 0) ? kRoomAfterGrowing : kNoRoom;
}

int FatVolume::AddDirEntry(const std::uint8_t* newEntry, std::uint32_t* slotOut) {
  if (!EnsureTree()) return kNoRoom;
  RawDirectory dir;
  if (!ReadCurrentDirectory(dir)) return kNoRoom;
  std::uint32_t slot = dir.capacity;
  for (std::uint32_t i = 0; i < dir.capacity && slot == dir.capacity; ++i) {
    const std::uint8_t first = dir.bytes[i * entry::kSize];
    if (first == entry::kDeleted || first == entry::kEnd) slot = i;
  }
  int status = kFreeSlot;
  if (slot == dir.capacity) {
    // A full subdirectory takes one more cluster, zero-filled.
    const std::uint16_t added = FirstFreeCluster();
    std::vector<std::uint16_t> chain;
    if (dir.root || added == 0 || dir.capacity >= kMaxDirectoryEntries || !ChainClusters(dir.firstCluster, chain))
      return kNoRoom;
    SetFatEntry(chain.back(), added);
    SetFatEntry(added, kFatEndMark);
    if (!WriteFat()) return kNoRoom;
    dir.bytes.resize(dir.bytes.size() + clusterBytes, 0);
    dir.capacity += clusterBytes / entry::kSize;
    status = kRoomAfterGrowing;
  }
  // The directory must still end right after the new entry.
  if (dir.bytes[slot * entry::kSize] == entry::kEnd && slot + 1 < dir.capacity)
    dir.bytes[(slot + 1) * entry::kSize] = entry::kEnd;
  std::memcpy(dir.bytes.data() + slot * entry::kSize, newEntry, entry::kSize);
  if (!WriteCurrentDirectory(dir)) return kNoRoom;
  if (slotOut) *slotOut = slot;
  return status;
}

Status FatVolume::DeleteDirEntry(const DirNode& node) {
  if (!EnsureTree()) return Status::Fail(Cause::NoImage);
  RawDirectory dir;
  const std::string name = DisplayName(node.name.data(), node.ext.data());
  auto damaged = [&] {
    if (ui_) ui_->Message("***********************NOTFOUND", "", Buttons::Ok, Icon::None);
    return Status::Fail(Cause::ImageDamaged, name, FormatTextId(kTxtEntryNotWhereTreeSays, {name}));
  };
  if (!ReadCurrentDirectory(dir) || node.slot >= dir.capacity) return damaged();
  std::uint8_t* e = dir.bytes.data() + node.slot * entry::kSize;
  if (e[entry::kName] == entry::kDeleted || (e[entry::kAttr] & attr::kVolumeLabel) ||
      !Matches(e, node.name.data(), node.ext.data()))
    return damaged();
  // Long-name entries stand just before their short entry, carrying its checksum.
  const std::uint8_t sum = ShortNameChecksum(e);
  e[entry::kName] = entry::kDeleted;
  for (std::uint32_t j = node.slot; j-- > 0;) {
    std::uint8_t* l = dir.bytes.data() + j * entry::kSize;
    if (l[entry::kAttr] != attr::kLongName || l[0] == entry::kDeleted || l[13] != sum) break;
    l[0] = entry::kDeleted;
  }
  return WriteCurrentDirectory(dir) ? Status() : Status::Fail(Cause::ImageFull, name);
}

bool FatVolume::HasRoomFor(std::uint32_t size) {
  const int room = DirectoryRoom();
  if (room == kNoRoom) return false;
  const std::uint32_t needed = ClustersFor(size) + (room == kRoomAfterGrowing ? 1 : 0);
  return FreeClusterCount() >= needed;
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
