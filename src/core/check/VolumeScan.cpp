#include "check/VolumeScan.h"

#include "image/FatVolume.h"
#include "image/FormatTable.h"
#include "image/LongNames.h"
#include "shell/CodePage.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace kvx {

const std::array<std::uint8_t, 11> kDotName11 = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
const std::array<std::uint8_t, 11> kDotDotName11 = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

bool DamagedShortName(const std::uint8_t* name) {
  if (name[0] == ' ') return true;
  for (int i = 0; i < 11; ++i) {
    const std::uint8_t c = name[i];
    if ((c < 0x20 && !(i == 0 && c == 0x05)) || c == 0x7F || c == '.') return true;
    if (c != 0 && std::strchr("*?<>|\"\\/:", c)) return true;
  }
  return false;
}

Place ScannedEntry::Where(const std::vector<ScannedDirectory>& directories) const {
  return Place::Entry(path, directories[directory].path, slot);
}

std::vector<std::vector<std::uint16_t>> LostChains(const std::vector<std::uint16_t>& fat, std::uint32_t limit,
                                                   const std::vector<bool>& owned) {
  auto lost = [&](std::uint32_t c) { return c >= 2 && c < limit && !owned[c] && fat[c] != kFatFree && fat[c] != kFatBad; };
  // A chain starts at a lost cluster no other lost cluster points to; what
  // is left after those are followed are loops, started at their lowest.
  std::vector<bool> pointedTo(limit, false), taken(limit, false);
  for (std::uint32_t c = 2; c < limit; ++c)
    if (lost(c) && fat[c] < limit && lost(fat[c]) && fat[c] != c) pointedTo[fat[c]] = true;
  std::vector<std::vector<std::uint16_t>> chains;
  auto follow = [&](std::uint32_t c) {
    std::vector<std::uint16_t> chain;
    while (lost(c) && !taken[c]) {
      taken[c] = true;
      chain.push_back(static_cast<std::uint16_t>(c));
      c = fat[c];
    }
    chains.push_back(std::move(chain));
  };
  for (std::uint32_t c = 2; c < limit; ++c)
    if (lost(c) && !pointedTo[c]) follow(c);
  for (std::uint32_t c = 2; c < limit; ++c)
    if (lost(c) && !taken[c]) follow(c);
  return chains;
}

namespace {

unsigned long U(std::uint64_t v) { return static_cast<unsigned long>(v); }

constexpr std::uint8_t kReservedAttributes = 0xC0;  // no entry of a sound directory sets these

// Long-name entries as they come, told apart into whole runs and runs of
// no file.
class LongNameRuns {
public:
  explicit LongNameRuns(int directory, VolumeScan& scan) : directory_(directory), scan_(scan) {}
  void Take(const std::uint8_t* e, std::uint32_t slot) {
    const std::uint8_t order = e[lfn::kOrder];
    if (order & lfn::kLast) {
      Stray();
      const unsigned n = order & 0x3F;
      run_.push_back({directory_, slot});
      if (n == 0 || n > lfn::kMaxEntries) {
        Stray();
        return;
      }
      next_ = n - 1;
      sum_ = e[lfn::kChecksum];
    } else if (!run_.empty() && next_ != 0 && order == next_ && e[lfn::kChecksum] == sum_) {
      run_.push_back({directory_, slot});
      --next_;
    } else {
      run_.push_back({directory_, slot});
      Stray();
    }
  }
  // Anything that breaks a run: a deleted entry, a label, the directory's end.
  void Stray() {
    if (run_.empty()) return;
    const std::string& path = scan_.directories[directory_].path;
    scan_.findings.push_back({FindingKind::LongNameOrphan, Place::Entry(path, path, run_.front().slot),
                              FormatTextId(kTxtCheckLongNameOrphan, {U(run_.size())})});
    scan_.strayLongNames.push_back(std::move(run_));
    run_.clear();
  }
  // The short entry after a run; its finding goes to `where`.
  void Finish(const std::uint8_t* shortEntry, const Place& where) {
    if (run_.empty()) return;
    if (next_ != 0) return Stray();
    const std::uint8_t sum = ShortNameChecksum(shortEntry);
    if (sum != sum_) {
      scan_.findings.push_back({FindingKind::LongNameChecksum, where,
                                FormatTextId(kTxtCheckLongNameChecksum, {U(sum_), U(sum)})});
      scan_.strayLongNames.push_back(std::move(run_));
    }
    run_.clear();
  }

private:
  int directory_;
  VolumeScan& scan_;
  std::vector<SlotRef> run_;
  unsigned next_ = 0;
  std::uint8_t sum_ = 0;
};

// The walk over the directories with one allocation table.
class TreeScan {
public:
  TreeScan(FatVolume& image, VolumeScan& scan)
      : image_(image), scan_(scan), limit_(std::min<std::uint32_t>(image.dataClusters + 2, static_cast<std::uint32_t>(scan.fat.size()))),
        owner_(limit_, -1), stamp_(limit_, -1) {}

  void Run() {
    ScannedDirectory root;
    root.path = "\\";
    root.bytes.assign(image_.rootEntries * entry::kSize, 0);
    image_.ReadBytes(image_.rootStart, static_cast<std::uint32_t>(root.bytes.size()), root.bytes.data());
    scan_.directories.push_back(std::move(root));
    Directory(0, 0);
    std::vector<bool> owned(limit_, false);
    for (std::uint32_t c = 0; c < limit_; ++c) owned[c] = owner_[c] >= 0;
    const auto lost = LostChains(scan_.fat, limit_, owned);
    std::uint64_t clusters = 0;
    for (const auto& chain : lost) clusters += chain.size();
    if (clusters != 0)
      scan_.findings.push_back({FindingKind::LostClusters, Place::Table(),
                                FormatTextId(kTxtCheckLostClusters, {U(clusters), U(clusters * image_.clusterBytes),
                                                                     U(lost.size())})});
  }

private:
  bool InData(std::uint32_t c) const { return c >= 2 && c < limit_; }

  void Add(FindingKind kind, const Place& place, std::string text) {
    scan_.findings.push_back({kind, place, std::move(text)});
  }

  void Directory(int d, unsigned depth) {
    const std::vector<std::uint8_t> bytes = scan_.directories[d].bytes;
    const std::string dirPath = scan_.directories[d].path;
    const bool root = d == 0;
    const std::uint32_t count = static_cast<std::uint32_t>(bytes.size() / entry::kSize);
    LongNameRuns runs(d, scan_);
    LongNameReader names;
    std::vector<int> subdirectories;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = bytes.data() + i * entry::kSize;
      if (e[entry::kName] == entry::kEnd) break;
      const std::uint8_t attributes = e[entry::kAttr];
      if (e[entry::kName] == entry::kDeleted) {
        runs.Stray();
        names.Take(e, i);
        continue;
      }
      if (attributes == attr::kLongName) {
        runs.Take(e, i);
        names.Take(e, i);
        continue;
      }
      bool labelBit = (attributes & attr::kVolumeLabel) != 0;
      bool directoryBit = (attributes & attr::kDirectory) != 0;
      const std::uint16_t first = boot::Get16(e, entry::kCluster);
      std::optional<std::uint8_t> mended;
      // A label has no cluster: with one, or with the directory bit too,
      // the entry is a file or directory whose attributes were damaged.
      if (labelBit && (directoryBit || first != 0)) {
        if (first == 0) directoryBit = false;
        else labelBit = false;
        mended = static_cast<std::uint8_t>(attributes & ~(first == 0 ? attr::kDirectory : attr::kVolumeLabel));
      }
      // A directory starts with its "." entry and has no size: what has a
      // size and no "." is a file whose attributes were damaged.
      if (directoryBit && boot::Get32(e, entry::kFileSize) != 0 && !StartsWithDot(first)) {
        directoryBit = false;
        mended = static_cast<std::uint8_t>(attributes & ~(attr::kDirectory | attr::kVolumeLabel));
      }
      if (labelBit) {
        runs.Stray();
        names.Take(e, i);
        if (mended) Bad(d, i, dirPath, e, *mended);
        if (root && !scan_.rootLabel) {
          std::array<std::uint8_t, 11> label;
          std::memcpy(label.data(), e, 11);
          scan_.rootLabel = label;
        }
        continue;
      }
      DirNode node = EntryToNode(e);
      const auto found = names.Finish(e);
      const bool dotName = std::memcmp(e, kDotName11.data(), 11) == 0 || std::memcmp(e, kDotDotName11.data(), 11) == 0;
      if (dotName) {
        runs.Stray();
        const bool inPlace = !root && i <= 1 && directoryBit &&
                             std::memcmp(e, i == 0 ? kDotName11.data() : kDotDotName11.data(), 11) == 0;
        if (!inPlace) {
          scan_.misplacedDots.push_back({d, i});
          Add(FindingKind::DotMisplaced, Place::Entry(dirPath, dirPath, i),
              FormatTextId(kTxtCheckDotMisplaced, {std::string(e[1] == '.' ? ".." : ".")}));
        }
        continue;
      }
      if (found) node.longName = found->name;
      ScannedEntry item;
      item.directory = d;
      item.slot = i;
      item.path = (root ? "\\" : dirPath + "\\") + image_.ShownName(node);
      item.isDirectory = directoryBit;
      item.size = node.size;
      const Place where = item.Where(scan_.directories);
      runs.Finish(e, where);
      if (mended) Bad(d, i, item.path, e, *mended);
      if (DamagedShortName(e)) {
        scan_.badNames.push_back({d, i});
        Add(FindingKind::BadName, where,
            FormatTextId(kTxtCheckBadName, {"\"" + StoredShortName(node.name.data(), node.ext.data(), image_.codePage) + "\""}));
      }
      const int id = static_cast<int>(scan_.entries.size());
      if (directoryBit && node.size != 0) {
        scan_.directorySizes.push_back(id);
        Add(FindingKind::DirectorySize, where, FormatTextId(kTxtCheckDirectorySize, {U(node.size)}));
      }
      scan_.entries.push_back(std::move(item));
      if (directoryBit && InData(first) && owner_[first] >= 0 && scan_.entries[owner_[first]].isDirectory) {
        // A second way to entries another directory holds.
        ScannedEntry& again = scan_.entries[id];
        again.secondPath = true;
        again.breakCluster = first;
        Add(FindingKind::CrossLinked, where,
            FormatTextId(kTxtCheckCrossLinked, {scan_.entries[owner_[first]].path, again.path, 1ul, U(first)}));
        continue;
      }
      Chain(id, first);
      if (directoryBit && !scan_.entries[id].clusters.empty()) subdirectories.push_back(id);
    }
    runs.Stray();

    for (int id : subdirectories) {
      const ScannedEntry& item = scan_.entries[id];
      if (depth + 1 > kMaxDirectoryDepth) {
        Add(FindingKind::TooDeep, item.Where(scan_.directories),
            FormatTextId(kTxtNestedTooDeep, {static_cast<unsigned long>(kMaxDirectoryDepth)}));
        continue;
      }
      std::vector<std::uint8_t> bytes(item.clusters.size() * image_.clusterBytes, 0);
      for (std::size_t k = 0; k < item.clusters.size(); ++k)
        image_.ReadBytes(image_.ClusterOffset(item.clusters[k]), image_.clusterBytes,
                         bytes.data() + k * image_.clusterBytes);
      if (MostlyDamaged(bytes)) {
        // Not a directory: a file (of no size) whose attributes were damaged.
        ScannedEntry& file = scan_.entries[id];
        file.isDirectory = false;
        const Place where = file.Where(scan_.directories);
        const std::uint8_t* e = scan_.directories[d].bytes.data() + file.slot * entry::kSize;
        Bad(d, file.slot, file.path, e, static_cast<std::uint8_t>(e[entry::kAttr] & ~attr::kDirectory));
        Add(FindingKind::ChainLong, where,
            FormatTextId(kTxtCheckChainLong, {U(file.clusters.size()), 0ul, U(file.clusters.size())}));
        continue;
      }
      ScannedDirectory sub;
      sub.path = item.path;
      sub.entry = id;
      sub.parent = d;
      sub.bytes = std::move(bytes);
      const int index = static_cast<int>(scan_.directories.size());
      scan_.entries[id].subdirectory = index;
      scan_.directories.push_back(std::move(sub));
      CheckDots(index, d);
      Directory(index, depth + 1);
    }
  }

  // Entries of which most have invalid names or reserved attribute bits:
  // clusters of something else than a directory.
  static bool MostlyDamaged(const std::vector<std::uint8_t>& bytes) {
    std::size_t live = 0, damaged = 0;
    for (std::size_t at = 0; at + entry::kSize <= bytes.size(); at += entry::kSize) {
      const std::uint8_t* e = bytes.data() + at;
      if (e[0] == entry::kEnd) break;
      if (e[0] == entry::kDeleted || e[entry::kAttr] == attr::kLongName ||
          std::memcmp(e, kDotName11.data(), 11) == 0 || std::memcmp(e, kDotDotName11.data(), 11) == 0)
        continue;
      ++live;
      if (DamagedShortName(e) || (e[entry::kAttr] & kReservedAttributes)) ++damaged;
    }
    return damaged * 2 > live;
  }

  bool StartsWithDot(std::uint16_t first) {
    std::uint8_t name[11];
    return InData(first) && image_.ReadBytes(image_.ClusterOffset(first), 11, name) &&
           std::memcmp(name, kDotName11.data(), 11) == 0;
  }

  void Bad(int d, std::uint32_t slot, const std::string& path, const std::uint8_t* e, std::uint8_t mended) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", e[entry::kAttr]);
    scan_.badAttributes.push_back({{d, slot}, mended});
    Add(FindingKind::BadAttributes, Place::Entry(path, scan_.directories[d].path, slot),
        FormatTextId(kTxtCheckBadAttributes, {std::string(hex)}));
  }

  void CheckDots(int d, int parent) {
    const ScannedDirectory& dir = scan_.directories[d];
    const std::uint16_t self = scan_.entries[dir.entry].clusters.front();
    const std::uint16_t up = parent == 0 ? 0 : scan_.entries[scan_.directories[parent].entry].clusters.front();
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
      const auto& name = slot == 0 ? kDotName11 : kDotDotName11;
      const std::string shown = slot == 0 ? "." : "..";
      const Place where = Place::Entry(dir.path, dir.path, slot);
      const std::uint8_t* e = dir.bytes.data() + slot * entry::kSize;
      if (dir.bytes.size() < (slot + 1) * entry::kSize || std::memcmp(e, name.data(), 11) != 0 ||
          !(e[entry::kAttr] & attr::kDirectory)) {
        Add(FindingKind::DotMissing, where, FormatTextId(kTxtCheckDotMissing, {shown}));
        continue;
      }
      const std::uint16_t has = boot::Get16(e, entry::kCluster), wants = slot == 0 ? self : up;
      if (has != wants) Add(FindingKind::DotWrong, where, FormatTextId(kTxtCheckDotWrong, {shown, U(has), U(wants)}));
    }
  }

  void Chain(int id, std::uint16_t first) {
    ScannedEntry& item = scan_.entries[id];
    const Place where = item.Where(scan_.directories);
    const std::vector<std::uint16_t>& fat = scan_.fat;
    if (!(first == 0 && !item.isDirectory)) {
      std::uint32_t c = first;
      if (!InData(c)) {
        item.chainBreak = ChainBreak::Outside;
        item.breakCluster = static_cast<std::uint16_t>(c);
      }
      while (item.chainBreak == ChainBreak::None) {
        if (stamp_[c] == id) {
          item.chainBreak = ChainBreak::Loop;
        } else if (fat[c] == kFatFree) {
          item.chainBreak = ChainBreak::Free;
        } else if (fat[c] == kFatBad) {
          item.chainBreak = ChainBreak::Bad;
        } else {
          stamp_[c] = id;
          item.clusters.push_back(static_cast<std::uint16_t>(c));
          if (fat[c] >= kFatEndFirst) break;
          c = fat[c];
          if (!InData(c)) item.chainBreak = ChainBreak::Outside;
          else continue;
        }
        item.breakCluster = static_cast<std::uint16_t>(c);
      }
    }
    switch (item.chainBreak) {
      case ChainBreak::None: break;
      case ChainBreak::Loop: Add(FindingKind::ChainLoops, where, FormatTextId(kTxtCheckChainLoops, {U(item.breakCluster)})); break;
      case ChainBreak::Outside: Add(FindingKind::ChainOutside, where, FormatTextId(kTxtCheckChainOutside, {U(item.breakCluster)})); break;
      case ChainBreak::Free: Add(FindingKind::ChainFree, where, FormatTextId(kTxtCheckChainFree, {U(item.breakCluster)})); break;
      case ChainBreak::Bad: Add(FindingKind::ChainBad, where, FormatTextId(kTxtCheckChainBad, {U(item.breakCluster)})); break;
    }
    if (!item.isDirectory) {
      const std::uint64_t held = std::uint64_t{item.clusters.size()} * image_.clusterBytes;
      const std::uint32_t needed = image_.ClustersFor(item.size);
      if (held < item.size)
        Add(FindingKind::ChainShort, where, FormatTextId(kTxtCheckChainShort, {U(item.size), U(held), U(item.size - held)}));
      else if (item.clusters.size() > needed && item.chainBreak == ChainBreak::None)
        Add(FindingKind::ChainLong, where,
            FormatTextId(kTxtCheckChainLong, {U(item.clusters.size()), U(needed), U(item.clusters.size() - needed)}));
    }
    // Clusters another entry holds already.
    std::map<int, std::pair<unsigned long, std::uint16_t>> shared;
    for (std::uint16_t c : item.clusters) {
      if (owner_[c] < 0) {
        owner_[c] = id;
      } else {
        auto& [count, from] = shared[owner_[c]];
        if (count++ == 0) from = c;
      }
    }
    for (const auto& [other, share] : shared)
      Add(FindingKind::CrossLinked, where,
          FormatTextId(kTxtCheckCrossLinked, {scan_.entries[other].path, item.path, share.first, U(share.second)}));
  }

  FatVolume& image_;
  VolumeScan& scan_;
  std::uint32_t limit_;
  std::vector<int> owner_;  // the entry that holds each cluster
  std::vector<int> stamp_;  // the last entry whose chain passed each cluster
};

// Boot sector fields against the image size and the standard format of that size.
void CheckBootSector(FatVolume& image, const ScanOptions& options, std::vector<Finding>& findings) {
  const std::uint32_t declared = image.DeclaredImageBytes();
  if (options.heldBytes && *options.heldBytes != declared)
    findings.push_back({FindingKind::ImageSize, Place::Boot(),
                        FormatTextId(kTxtCheckImageSize, {U(declared), U(*options.heldBytes)})});
  for (std::size_t row = 0; row < kStandardRowCount; ++row) {
    const RowParameters p = ParametersForRow(row);
    if (p.ImageBytes() != declared) continue;
    const FormatRow& f = FormatTable[row];
    const std::string format(f.choiceText);
    auto field = [&](const char* name, unsigned long has, unsigned long wants) {
      if (has != wants)
        findings.push_back({FindingKind::NonStandard, Place::Boot(),
                            FormatTextId(kTxtCheckNonStandard, {std::string(name), has, format, wants})});
    };
    field("sectors per track", image.SectorsPerTrack(), f.sectorsPerTrack);
    field("heads", image.Heads(), f.heads);
    field("media byte", image.bootHead[boot::kMedia], p.media);
    break;
  }
}

void CheckLabels(FatVolume& image, VolumeScan& scan) {
  const std::uint8_t* head = image.bootHead.data();
  if (head[boot::kExtendedSignature] != 0x29) return;
  static const char kNoName[] = "NO NAME    ";
  std::array<std::uint8_t, 11> root;
  std::memcpy(root.data(), scan.rootLabel ? scan.rootLabel->data() : reinterpret_cast<const std::uint8_t*>(kNoName), 11);
  if (std::memcmp(root.data(), head + boot::kVolumeLabel, 11) == 0) return;
  // Formatters leave "NO NAME" or blanks in the boot sector of an unlabelled disk.
  static const char kBlank[] = "           ";
  if (!scan.rootLabel && std::memcmp(head + boot::kVolumeLabel, kBlank, 11) == 0) return;
  auto text = [&](const std::uint8_t* bytes) {
    return "\"" + OemToUtf8(std::string(reinterpret_cast<const char*>(bytes), 11), image.codePage) + "\"";
  };
  scan.labelsDiffer = true;
  scan.findings.push_back({FindingKind::LabelsDiffer, Place::Boot(),
                           FormatTextId(kTxtCheckLabelsDiffer, {scan.rootLabel ? text(root.data()) : std::string("-"),
                                                                text(head + boot::kVolumeLabel)})});
}

}  // namespace

VolumeScan ScanVolume(FatVolume& image, const ScanOptions& options) {
  VolumeScan scan;
  if (!image.ParseBootSector() || !image.IsFat12()) {
    std::uint8_t head[boot::kHeadBytes];
    image.ReadBytes(0, boot::kHeadBytes, head);
    const int problem = BootLayoutProblem(head);
    scan.status = Status::Fail(Cause::NotAnImage, {},
                               FormatTextId(kTxtNoFat12Layout, {LoadText(problem ? problem : kTxtTooManyClusters)}));
    return scan;
  }
  std::vector<Finding> boot;
  CheckBootSector(image, options, boot);

  // Each copy of the table; where they differ, the one that leaves the
  // fewest findings in the tree is taken as sound.
  std::vector<std::vector<std::uint16_t>> copies;
  std::vector<std::uint8_t> bytes(image.fatBytes);
  for (std::uint32_t k = 0; k < image.fatCount; ++k) {
    image.ReadBytes(image.fatStart + k * image.fatBytes, image.fatBytes, bytes.data());
    copies.push_back(DecodeFat(bytes.data(), image.fatBytes, true));
  }
  const std::uint32_t limit = std::min<std::uint32_t>(image.dataClusters + 2, static_cast<std::uint32_t>(copies[0].size()));
  std::uint32_t differing = 0, firstDiffering = 0;
  for (std::uint32_t c = 0; c < limit; ++c) {
    const bool same = std::all_of(copies.begin(), copies.end(), [&](const auto& copy) { return copy[c] == copies[0][c]; });
    if (!same && differing++ == 0) firstDiffering = c;
  }
  std::uint32_t best = 0;
  if (differing != 0) {
    std::size_t fewest = SIZE_MAX;
    for (std::uint32_t k = 0; k < copies.size(); ++k) {
      VolumeScan trial;
      trial.fat = copies[k];
      TreeScan(image, trial).Run();
      if (trial.findings.size() < fewest) {
        fewest = trial.findings.size();
        best = k;
      }
    }
  }
  scan.findings = std::move(boot);
  if (differing != 0) {
    scan.copiesDiffer = true;
    scan.findings.push_back({FindingKind::FatCopiesDiffer, Place::Table(),
                             FormatTextId(kTxtCheckFatCopiesDiffer, {U(differing), U(firstDiffering), U(best + 1)})});
  }
  scan.fatCopy = best;
  scan.fat = std::move(copies[best]);
  TreeScan(image, scan).Run();
  CheckLabels(image, scan);
  return scan;
}

}  // namespace kvx
