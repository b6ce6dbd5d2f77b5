// Defragmenting an image and changing its format: a plan pass that counts
// the clusters, an assign pass that maps old clusters onto new ones, then the
// copy and the rewrite of every first-cluster field.

#include "image/ConvertImage.h"

#include "image/BootSectorLayout.h"
#include "image/DirEntry.h"
#include "image/FatVolume.h"
#include "image/FormatTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <vector>

namespace kvx {

namespace {

// As deep as the tree builder accepts.
constexpr unsigned kMaxDepth = 256;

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

class Converter {
public:
  Converter(FatVolume& oldImage, FatVolume& newImage) : old_(oldImage), new_(newImage) {}
  bool Run(bool change, std::size_t row);

private:
  bool BuildSystemArea(bool change, std::size_t row);
  bool PlanDirectory(const std::uint8_t* entries, std::uint32_t bound, unsigned depth);
  std::uint32_t DirectoryClusters(const std::uint8_t* entries, std::uint32_t bound) const;
  bool AssignChain(std::uint16_t first, std::uint64_t n);
  bool TakeCluster(std::uint16_t& previous, std::uint16_t& taken);
  bool CopyClusters();
  bool RewriteEntries(bool compact, std::uint32_t count, std::uint8_t* entries, unsigned depth);
  std::uint16_t Mapped(std::uint16_t oldCluster) const;
  bool WriteNew(std::uint32_t offset, std::uint32_t length, const std::uint8_t* source);

  FatVolume& old_;
  FatVolume& new_;
  std::uint32_t oldSize_ = 0;  // cluster sizes in bytes
  std::uint32_t newSize_ = 0;
  Ratio ratio_ = Ratio::Equal;
  bool assign_ = false;        // false: the plan pass only counts
  std::uint64_t needed_ = 0;   // new clusters for all files and directories
  std::uint32_t live_ = 0;     // live entries of the old root
  std::uint32_t next_ = 2;     // next new cluster handed out
  std::vector<MapEntry> map_;  // one per old allocation-table entry
  // Parts of new clusters no old cluster fills (a chain shorter than its
  // size needs, an odd old cluster count); they are written as zeros.
  std::vector<ByteRange> zeroRanges_;
};

bool Converter::Run(bool change, std::size_t row) {
  if (!old_.EnsureTree()) return false;
  oldSize_ = old_.ClusterSize();
  if (oldSize_ == 0 || !BuildSystemArea(change, row)) return false;

  newSize_ = new_.ClusterSize();
  if (newSize_ == oldSize_) ratio_ = Ratio::Equal;
  else if (newSize_ == 2 * oldSize_) ratio_ = Ratio::Double;
  else if (oldSize_ == 2 * newSize_) ratio_ = Ratio::Half;
  else return false;

  // The old root, in a buffer large enough for either root.
  const std::uint32_t oldRootEntries = old_.rootEntries;
  std::vector<std::uint8_t> root(std::max(oldRootEntries, new_.rootEntries) * entry::kSize, 0);
  if (oldRootEntries != 0 && !old_.ReadBytes(old_.rootStart, oldRootEntries * entry::kSize, root.data()))
    return false;

  if (!PlanDirectory(root.data(), oldRootEntries, 0)) return false;
  // Filling exactly the whole free space is refused too.
  if (needed_ * newSize_ >= new_.FreeBytes() || new_.rootEntries < live_) return false;

  map_.assign(old_.fatEntryCount(), MapEntry{});
  assign_ = true;
  needed_ = 0;
  next_ = 2;
  if (!PlanDirectory(root.data(), oldRootEntries, 0) || !new_.WriteFat()) return false;
  if (!CopyClusters()) return false;
  if (!RewriteEntries(true, oldRootEntries, root.data(), 0)) return false;
  if (new_.rootEntries != 0 && !WriteNew(new_.rootStart, new_.rootEntries * entry::kSize, root.data()))
    return false;

  new_.imagePresent = true;
  new_.fileSystemReady = true;
  old_.Clear();
  return true;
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
  new_.imageSize = std::uint32_t{boot::Get16(sector.data(), boot::kBytesPerSector)} *
                   boot::Get16(sector.data(), boot::kTotalSectors16);
  if (!WriteNew(0, boot::kSectorBytes, sector.data()) || !new_.ParseBootSector()) return false;

  std::vector<std::uint8_t> table(new_.fatBytes, 0);
  table[0] = sector[boot::kMedia];
  table[1] = table[2] = 0xFF;
  if (!new_.IsFat12()) table[3] = 0xFF;
  for (std::uint32_t copy = 0; copy < new_.fatCount; ++copy)
    if (!WriteNew(new_.fatStart + copy * new_.fatBytes, new_.fatBytes, table.data())) return false;
  return new_.LoadFat();
}

// Walks a directory's entries up to the end mark or the bound. The plan pass
// counts new clusters and live root entries; the assign pass hands them out.
// A directory's own clusters come just before its contents.
bool Converter::PlanDirectory(const std::uint8_t* entries, std::uint32_t bound, unsigned depth) {
  if (depth > kMaxDepth) return false;
  for (std::uint32_t i = 0; i < bound && entries[i * entry::kSize] != entry::kEnd; ++i) {
    const std::uint8_t* e = entries + i * entry::kSize;
    if (IsDeleted(e)) continue;
    if (depth == 0) ++live_;
    if (e[entry::kName] == '.' || (e[entry::kAttr] & attr::kVolumeLabel)) continue;
    const std::uint16_t first = boot::Get16(e, entry::kCluster);
    if (e[entry::kAttr] & attr::kDirectory) {
      std::uint32_t length = 0;
      std::vector<std::uint8_t> bytes;
      if (!old_.ReadChain(first, length, bytes)) return false;
      const std::uint32_t count = length / entry::kSize;
      // Never zero, or the entry would end up pointing at the root.
      const std::uint32_t n = std::max<std::uint32_t>(1, DirectoryClusters(bytes.data(), count));
      if (!AssignChain(first, n)) return false;
      needed_ += n;
      if (!PlanDirectory(bytes.data(), count, depth + 1)) return false;
    } else {
      const std::uint64_t n = (std::uint64_t{boot::Get32(e, entry::kFileSize)} + newSize_ - 1) / newSize_;
      if (!AssignChain(first, n)) return false;
      needed_ += n;
    }
  }
  return true;
}

// New clusters for the entries before the end mark, deleted ones included.
std::uint32_t Converter::DirectoryClusters(const std::uint8_t* entries, std::uint32_t bound) const {
  std::uint32_t used = 0;
  while (used < bound && entries[used * entry::kSize] != entry::kEnd) ++used;
  return (used * entry::kSize + newSize_ - 1) / newSize_;
}

bool Converter::TakeCluster(std::uint16_t& previous, std::uint16_t& taken) {
  if (!new_.IsDataCluster(next_)) return false;
  taken = static_cast<std::uint16_t>(next_++);
  if (!new_.SetFatEntry(taken, kFatEndMark)) return false;
  if (previous != 0 && !new_.SetFatEntry(previous, taken)) return false;
  previous = taken;
  return true;
}

// Gives the chain from `first` n new clusters (assign pass only). A missing
// chain, or one that loops, meets a free entry, leaves the volume or shares
// a cluster with another chain, makes the conversion fail. A chain shorter
// than n is copied as far as it goes and the rest is zero-filled.
bool Converter::AssignChain(std::uint16_t first, std::uint64_t n) {
  if (!assign_ || n == 0) return true;
  std::vector<std::uint16_t> chain;
  if (!old_.ChainClusters(first, chain) || chain.empty()) return false;
  for (std::uint16_t c : chain)
    if (c >= map_.size() || map_[c].first != 0) return false;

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
        if (!take()) return false;
        map_[chain[i]].first = it;
      }
      break;
    case Ratio::Double: {
      const std::size_t walk = static_cast<std::size_t>(std::min<std::uint64_t>(chain.size(), 2 * n));
      for (std::size_t i = 0; i < walk; ++i) {
        if (i % 2 == 0 && !take()) return false;
        map_[chain[i]] = MapEntry{it, static_cast<std::uint16_t>(i % 2)};
      }
      if (walk % 2 != 0) zeroRanges_.push_back({new_.ClusterOffset(it) + oldSize_, oldSize_});
      break;
    }
    case Ratio::Half:
      for (std::size_t i = 0; i < chain.size() && taken < n; ++i) {
        if (!take()) return false;
        map_[chain[i]].first = it;
        if (taken < n) {
          if (!take()) return false;
          map_[chain[i]].second = it;
        }
      }
      break;
  }
  while (taken < n) {
    if (!take()) return false;
    zeroRanges_.push_back({new_.ClusterOffset(it), newSize_});
  }
  return true;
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

// Points every live entry at its new first cluster and does the same in each
// subdirectory, in the new image. The root is compacted first: deleted
// entries vanish, the others keep their order.
bool Converter::RewriteEntries(bool compact, std::uint32_t count, std::uint8_t* entries, unsigned depth) {
  if (depth > kMaxDepth) return false;
  if (compact) {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = entries + i * entry::kSize;
      if (IsDeleted(e)) continue;
      if (kept != i) std::memcpy(entries + kept * entry::kSize, e, entry::kSize);
      ++kept;
    }
    std::memset(entries + kept * entry::kSize, 0, (count - kept) * entry::kSize);
  }
  for (std::uint32_t i = 0; i < count && entries[i * entry::kSize] != entry::kEnd; ++i) {
    std::uint8_t* e = entries + i * entry::kSize;
    if (IsDeleted(e)) continue;
    const std::uint16_t cluster = Mapped(boot::Get16(e, entry::kCluster));
    boot::Put16(e, entry::kCluster, cluster);
    const std::uint8_t a = e[entry::kAttr];
    if (!(a & attr::kDirectory) || (a & attr::kVolumeLabel) || e[entry::kName] == '.' || cluster == 0) continue;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> bytes;
    if (!new_.ReadChain(cluster, length, bytes) ||
        !RewriteEntries(false, length / entry::kSize, bytes.data(), depth + 1) ||
        !new_.WriteChain(cluster, length, bytes.data()))
      return false;
  }
  return true;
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

bool ConvertImage(FatVolume& oldImage, FatVolume& newImage, bool change, std::size_t row) {
  if (&oldImage == &newImage) return false;
  newImage.Clear();
  bool ok = false;
  try {
    Converter converter(oldImage, newImage);
    ok = converter.Run(change, row);
  } catch (const std::exception&) {  // no memory for the map or a buffer
    ok = false;
  }
  if (!ok) {
    newImage.Clear();
    newImage.imagePresent = false;
    newImage.fileSystemReady = false;
  }
  return ok;
}

}  // namespace kvx
