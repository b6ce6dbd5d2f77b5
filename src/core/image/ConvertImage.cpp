// Defragmenting an image and changing its format: a plan pass that counts
// the clusters, an assign pass that maps old clusters onto new ones, then the
// copy and the rewrite of every first-cluster field. Both passes and the
// rewrite walk the directory tree.

#include "image/ConvertImage.h"

#include "image/BootSectorLayout.h"
#include "image/DirEntry.h"
#include "image/EntryNames.h"
#include "image/FatVolume.h"
#include "image/FormatTable.h"
#include "image/TreeWalk.h"
#include "shell/CodePage.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <vector>

namespace kvx {

namespace {

enum class Ratio { Equal, Double, Half };  // new cluster size against the old one

// Where an old cluster went. Equal sizes: `first`. New twice as large: the
// new cluster in `first`, `second` 0 for its first half and 1 for its second.
// New half as large: both new clusters (`second` 0 when the file needs no more).
struct MapEntry {
  std::uint16_t first = 0;
  std::uint16_t second = 0;
};

struct ByteRange {
  std::uint32_t offset;
  std::uint32_t length;
};

bool IsDeleted(const std::uint8_t* e) { return e[entry::kName] == entry::kDeleted; }

// The entries before the end mark, deleted ones included: what a copy keeps.
std::uint64_t UsedEntries(const std::uint8_t* entries, std::uint32_t bound) {
  std::uint32_t used = 0;
  while (used < bound && entries[used * entry::kSize] != entry::kEnd) ++used;
  return used;
}

std::string ItemPath(const std::string& directory, const ListEntry& item, int codePage) {
  (void)codePage;
  return (directory == "\\" ? "" : directory) + "\\" + item.displayName;
}

class Converter {
public:
  Converter(FatVolume& oldImage, FatVolume& newImage) : old_(oldImage), new_(newImage) {}
  Status Run(bool change, std::size_t row);

private:
  class ChainPass;
  class RewritePass;

  bool BuildSystemArea(bool change, std::size_t row);
  Status PlanTree();
  Status AssignChain(std::uint16_t first, std::uint64_t n, std::uint64_t oldNeeded, const std::string& path);
  bool TakeCluster(std::uint16_t& previous, std::uint16_t& taken);
  bool CopyClusters();
  void RewriteRoot(std::uint8_t* entries, std::uint32_t count);
  bool RewriteDirectory(const NodeArray& directory);
  std::uint16_t Mapped(std::uint16_t oldCluster) const;
  bool WriteNew(std::uint32_t offset, std::uint32_t length, const std::uint8_t* source);

  FatVolume& old_;
  FatVolume& new_;
  std::uint32_t oldSize_ = 0;  // cluster sizes in bytes
  std::uint32_t newSize_ = 0;
  Ratio ratio_ = Ratio::Equal;
  bool assign_ = false;        // false: the plan pass only counts
  std::uint64_t needed_ = 0;   // new clusters for all files and directories
  std::uint32_t next_ = 2;     // next new cluster handed out
  std::vector<MapEntry> map_;  // one per old allocation-table entry
  // Parts of new clusters no old cluster fills (an odd old cluster count
  // when the size doubles); they are written as zeros.
  std::vector<ByteRange> zeroRanges_;
};

// The plan and assign passes: every file and directory of the tree gets its
// new clusters; a directory's own clusters come just before its contents.
class Converter::ChainPass : public TreeVisitor {
public:
  explicit ChainPass(Converter& c) : c_(c) {}
  void BeginDirectory(const std::string& path, const std::vector<ListEntry>&) override { path_ = path; }
  Next Item(const ListEntry& item) override {
    const DirNode& node = (*c_.old_.currentNodes)[item.nodeIndex];
    const std::string path = ItemPath(path_, item, c_.old_.codePage);
    std::uint64_t n = 0, bytes = 0;  // new clusters, and the bytes the old chain must hold
    if (item.isDirectory) {
      if (!IsWalkableDirectory(item)) return Next::Continue;
      std::uint32_t length = 0;
      std::vector<std::uint8_t> raw;
      if (!c_.old_.ReadChain(node.cluster, length, raw)) {
        status = Status::Fail(Cause::ImageDamaged, path, FormatTextId(kTxtDirectoryUnreadable, {path}));
        return Next::Stop;
      }
      bytes = UsedEntries(raw.data(), length / entry::kSize) * entry::kSize;
      // Never zero, or the entry would end up pointing at the root.
      n = std::max<std::uint64_t>(1, (bytes + c_.newSize_ - 1) / c_.newSize_);
    } else {
      bytes = node.size;
      n = (bytes + c_.newSize_ - 1) / c_.newSize_;
    }
    status = c_.AssignChain(node.cluster, n, (bytes + c_.oldSize_ - 1) / c_.oldSize_, path);
    if (!status) return Next::Stop;
    c_.needed_ += n;
    return item.isDirectory ? Next::Enter : Next::Continue;
  }
  Status status;

private:
  Converter& c_;
  std::string path_;
};

// Points every entry of each subdirectory at its new first cluster, in the
// new image; "." and ".." are made to name the directory and its parent.
class Converter::RewritePass : public TreeVisitor {
public:
  explicit RewritePass(Converter& c) : c_(c) {}
  void BeginDirectory(const std::string&, const std::vector<ListEntry>&) override {
    const NodeArray& directory = *c_.old_.currentNodes;
    if (!directory.IsRoot() && !c_.RewriteDirectory(directory)) ok = false;
  }
  Next Item(const ListEntry& item) override {
    if (!ok) return Next::Stop;
    return IsWalkableDirectory(item) ? Next::Enter : Next::Continue;
  }
  bool ok = true;

private:
  Converter& c_;
};

Status Converter::Run(bool change, std::size_t row) {
  if (!old_.EnsureTree()) {
    const Status& why = old_.TreeStatus();
    return why.ok() ? Status::Fail(Cause::NoImage) : why;
  }
  oldSize_ = old_.ClusterSize();
  const Status cannot = Status::Fail(Cause::Unsupported, {}, LoadText(kTxtClusterSizesDoNotFit));
  if (oldSize_ == 0) return Status::Fail(Cause::NoImage);
  if (!BuildSystemArea(change, row)) return Status::Fail(Cause::Unsupported, {}, LoadText(kTxtCannotChangeFormat));

  newSize_ = new_.ClusterSize();
  if (newSize_ == oldSize_) ratio_ = Ratio::Equal;
  else if (newSize_ == 2 * oldSize_) ratio_ = Ratio::Double;
  else if (oldSize_ == 2 * newSize_) ratio_ = Ratio::Half;
  else return cannot;

  // The old root, in a buffer large enough for either root.
  const std::uint32_t oldRootEntries = old_.rootEntries;
  std::vector<std::uint8_t> root(std::max(oldRootEntries, new_.rootEntries) * entry::kSize, 0);
  if (oldRootEntries != 0 && !old_.ReadBytes(old_.rootStart, oldRootEntries * entry::kSize, root.data()))
    return Status::Fail(Cause::NoImage);
  std::uint32_t live = 0;  // live entries of the old root, long-name entries and label included
  for (std::uint32_t i = 0; i < oldRootEntries && root[i * entry::kSize] != entry::kEnd; ++i)
    if (!IsDeleted(root.data() + i * entry::kSize)) ++live;

  if (Status planned = PlanTree(); !planned) return planned;
  // Filling exactly the whole free space is refused too.
  if (needed_ * newSize_ >= new_.FreeBytes()) return Status::Fail(Cause::ImageFull);
  if (new_.rootEntries < live) return Status::Fail(Cause::Unsupported, {}, LoadText(kTxtTooFewRootEntries));

  map_.assign(old_.fatEntryCount(), MapEntry{});
  assign_ = true;
  needed_ = 0;
  next_ = 2;
  if (Status assigned = PlanTree(); !assigned) return assigned;
  const Status full = Status::Fail(Cause::ImageFull);
  if (!new_.WriteFat() || !CopyClusters()) return full;
  RewriteRoot(root.data(), oldRootEntries);
  RewritePass rewrite(*this);
  {
    KeepCurrentDirectory back(old_);
    old_.ChangeDirectory(DirectoryMove::Root);
    WalkTree(old_, rewrite);
  }
  if (!rewrite.ok) return full;
  if (new_.rootEntries != 0 && !WriteNew(new_.rootStart, new_.rootEntries * entry::kSize, root.data())) return full;

  new_.imagePresent = true;
  new_.fileSystemReady = true;
  old_.Clear();
  return Status();
}

Status Converter::PlanTree() {
  KeepCurrentDirectory back(old_);
  old_.ChangeDirectory(DirectoryMove::Root);
  ChainPass pass(*this);
  WalkTree(old_, pass);
  return pass.status;
}

// Boot sector (the old one, with a new parameter block when changing format)
// and empty allocation tables.
bool Converter::BuildSystemArea(bool change, std::size_t row) {
  std::array<std::uint8_t, boot::kSectorBytes> sector{};
  if (!old_.ReadBytes(0, boot::kSectorBytes, sector.data())) return false;
  if (change) {
    if (row >= FormatTable.size()) return false;
    BuildParameterBlock(row, sector.data());
  }
  new_.codePage = old_.codePage;
  new_.longNames = old_.longNames;
  new_.imageSize = boot::DeclaredBytes(sector.data());
  if (!WriteNew(0, boot::kSectorBytes, sector.data()) || !new_.ParseBootSector()) return false;

  std::vector<std::uint8_t> table(new_.fatBytes, 0);
  table[0] = sector[boot::kMedia];
  table[1] = table[2] = 0xFF;
  if (!new_.IsFat12()) table[3] = 0xFF;
  for (std::uint32_t copy = 0; copy < new_.fatCount; ++copy)
    if (!WriteNew(new_.fatStart + copy * new_.fatBytes, new_.fatBytes, table.data())) return false;
  return new_.LoadFat();
}

bool Converter::TakeCluster(std::uint16_t& previous, std::uint16_t& taken) {
  if (!new_.IsDataCluster(next_)) return false;
  taken = static_cast<std::uint16_t>(next_++);
  if (!new_.SetFatEntry(taken, kFatEndMark)) return false;
  if (previous != 0 && !new_.SetFatEntry(previous, taken)) return false;
  previous = taken;
  return true;
}

// Gives the chain from `first` n new clusters (assign pass only). A chain
// that loops, meets a free entry, leaves the volume, shares a cluster with
// another chain or holds fewer than the oldNeeded clusters its data takes is
// damage: the image is refused.
Status Converter::AssignChain(std::uint16_t first, std::uint64_t n, std::uint64_t oldNeeded,
                              const std::string& path) {
  if (n == 0) return Status();
  std::vector<std::uint16_t> chain;
  if (!old_.ChainClusters(first, chain))
    return Status::Fail(Cause::ImageDamaged, path, FormatTextId(kTxtChainNotSound, {path}));
  if (chain.size() < oldNeeded)
    return Status::Fail(Cause::ImageDamaged, path, FormatTextId(kTxtLongerThanChain, {path}));
  if (!assign_) return Status();
  // Only the clusters that hold data are carried; a longer chain is cut.
  chain.resize(static_cast<std::size_t>(oldNeeded));
  for (std::uint16_t c : chain)
    if (c >= map_.size() || map_[c].first != 0)
      return Status::Fail(Cause::ImageDamaged, path, FormatTextId(kTxtChainNotSound, {path}));

  const Status full = Status::Fail(Cause::ImageFull);
  std::uint16_t previous = 0, it = 0;
  std::uint64_t taken = 0;
  auto take = [&] {
    if (!TakeCluster(previous, it)) return false;
    ++taken;
    return true;
  };
  switch (ratio_) {
    case Ratio::Equal:
      for (std::size_t i = 0; i < chain.size() && taken < n; ++i) {
        if (!take()) return full;
        map_[chain[i]].first = it;
      }
      break;
    case Ratio::Double: {
      const std::size_t walk = static_cast<std::size_t>(std::min<std::uint64_t>(chain.size(), 2 * n));
      for (std::size_t i = 0; i < walk; ++i) {
        if (i % 2 == 0 && !take()) return full;
        map_[chain[i]] = MapEntry{it, static_cast<std::uint16_t>(i % 2)};
      }
      if (walk % 2 != 0) zeroRanges_.push_back({new_.ClusterOffset(it) + oldSize_, oldSize_});
      break;
    }
    case Ratio::Half:
      for (std::size_t i = 0; i < chain.size() && taken < n; ++i) {
        if (!take()) return full;
        map_[chain[i]].first = it;
        if (taken < n) {
          if (!take()) return full;
          map_[chain[i]].second = it;
        }
      }
      break;
  }
  return Status();
}

// Copies every mapped old cluster once; equal sizes copy straight from the
// old image's memory.
bool Converter::CopyClusters() {
  std::vector<std::uint8_t> buffer(oldSize_);
  for (std::uint32_t c = 2; c < map_.size(); ++c) {
    const MapEntry m = map_[c];
    if (m.first == 0) continue;
    const std::uint8_t* bytes = buffer.data();
    if (!old_.ReadCluster(static_cast<std::uint16_t>(c), buffer.data(), oldSize_, &bytes)) return false;
    bool ok = true;
    switch (ratio_) {
      case Ratio::Equal:
        ok = new_.WriteCluster(m.first, bytes, newSize_, false);
        break;
      case Ratio::Double:
        ok = WriteNew(new_.ClusterOffset(m.first) + m.second * oldSize_, oldSize_, bytes);
        break;
      case Ratio::Half:
        ok = new_.WriteCluster(m.first, bytes, newSize_, false) &&
             (m.second == 0 || new_.WriteCluster(m.second, bytes + newSize_, newSize_, false));
        break;
    }
    if (!ok) return false;
  }
  const std::vector<std::uint8_t> zeros(newSize_, 0);
  for (const ByteRange& r : zeroRanges_)
    if (!WriteNew(r.offset, r.length, zeros.data())) return false;
  return true;
}

// The root is compacted: deleted entries vanish, the others keep their order
// and point at their new first clusters (long-name entries and the label
// hold no cluster).
void Converter::RewriteRoot(std::uint8_t* entries, std::uint32_t count) {
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < count && entries[i * entry::kSize] != entry::kEnd; ++i) {
    const std::uint8_t* e = entries + i * entry::kSize;
    if (IsDeleted(e)) continue;
    if (kept != i) std::memcpy(entries + kept * entry::kSize, e, entry::kSize);
    ++kept;
  }
  std::memset(entries + kept * entry::kSize, 0, (count - kept) * entry::kSize);
  for (std::uint32_t i = 0; i < kept; ++i) {
    std::uint8_t* e = entries + i * entry::kSize;
    if (e[entry::kAttr] != attr::kLongName)
      boot::Put16(e, entry::kCluster, Mapped(boot::Get16(e, entry::kCluster)));
  }
}

bool Converter::RewriteDirectory(const NodeArray& directory) {
  const std::uint16_t self = Mapped(directory.firstCluster);
  const std::uint16_t parent = directory.parent ? Mapped(directory.parent->firstCluster) : 0;
  std::uint32_t length = 0;
  std::vector<std::uint8_t> bytes;
  if (self == 0 || !new_.ReadChain(self, length, bytes)) return false;
  for (const DirNode& node : directory) {
    if (std::uint64_t{node.slot + 1} * entry::kSize > length) return false;
    const std::uint16_t cluster = node.IsDot() ? self : node.IsDotDot() ? parent : Mapped(node.cluster);
    boot::Put16(bytes.data() + node.slot * entry::kSize, entry::kCluster, cluster);
  }
  return new_.WriteChain(self, length, bytes.data());
}

// 0 for clusters that were not carried over (and for 0 itself).
std::uint16_t Converter::Mapped(std::uint16_t oldCluster) const {
  return oldCluster < map_.size() ? map_[oldCluster].first : 0;
}

// Writes into the new image, never beyond its declared size.
bool Converter::WriteNew(std::uint32_t offset, std::uint32_t length, const std::uint8_t* source) {
  if (std::uint64_t{offset} + length > new_.imageSize) return false;
  return new_.WriteBytes(offset, length, source);
}

}  // namespace

Status ConvertImage(FatVolume& oldImage, FatVolume& newImage, bool change, std::size_t row) {
  if (&oldImage == &newImage) return Status::Fail(Cause::Unsupported, {}, LoadText(kTxtCannotChangeFormat));
  newImage.Clear();
  Status result;
  try {
    Converter converter(oldImage, newImage);
    result = converter.Run(change, row);
  } catch (const std::exception&) {  // no memory for the map or a buffer
    result = Status::Fail(Cause::Unsupported, {}, LoadText(kTxtNoMemoryForImage));
  }
  if (!result) {
    newImage.Clear();
    newImage.imagePresent = false;
    newImage.fileSystemReady = false;
  }
  return result;
}

}  // namespace kvx
