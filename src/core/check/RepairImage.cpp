// Mending an image from one scan of it: every change is made in copies of
// the table and the directories first, then written in one go.

#include "check/CheckImage.h"

#include "image/DosDateTime.h"
#include "image/FatVolume.h"
#include "image/LongNames.h"
#include "shell/CodePage.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kvx {

namespace {

unsigned long U(std::uint64_t v) { return static_cast<unsigned long>(v); }

constexpr char kFoundBase[] = "FOUND";
constexpr char kRecoveredBase[] = "FILE";
constexpr char kRecoveredExt[] = "CHK";
constexpr unsigned kMaxNumbered = 1000;     // FOUND.000 .. FOUND.999
constexpr unsigned kMaxRecovered = 10000;   // FILE0000 .. FILE9999

class Repair {
public:
  Repair(FatVolume& image, VolumeScan& scan, const RepairOptions& options, RepairReport& report)
      : image_(image), scan_(scan), options_(options), report_(report), fat_(scan.fat),
        limit_(std::min<std::uint32_t>(image.dataClusters + 2, static_cast<std::uint32_t>(fat_.size()))),
        owner_(limit_, -1), taken_(limit_, false), dirClusters_(scan.directories.size()) {
    for (const ScannedDirectory& d : scan.directories) bytes_.push_back(d.bytes);
  }

  void Run() {
    // The image is kept, and saved, at the size its boot sector declares.
    if (Mended(FindingKind::ImageSize, "boot sector")) image_.imageSize = image_.DeclaredImageBytes();
    if (scan_.copiesDiffer) Act(FormatTextId(kTxtRepairCopiedFat, {U(scan_.fatCopy + 1)}));
    for (std::size_t id = 0; id < scan_.entries.size(); ++id) Entry(static_cast<int>(id));
    for (const auto& run : scan_.strayLongNames) {
      for (const SlotRef& s : run) Raw(s)[0] = entry::kDeleted;
      Act(FormatTextId(kTxtRepairRemovedLongNames, {U(run.size()), scan_.directories[run.front().directory].path}));
    }
    for (const SlotRef& s : scan_.misplacedDots) {
      Raw(s)[0] = entry::kDeleted;
      Mended(FindingKind::DotMisplaced, scan_.directories[s.directory].path);
    }
    for (const SlotRef& s : scan_.badNames) Rename(s);
    for (const auto& [where, mended] : scan_.badAttributes) {
      Raw(where)[entry::kAttr] = mended;
      Mended(FindingKind::BadAttributes, PathAt(where));
    }
    for (std::size_t d = 1; d < scan_.directories.size(); ++d) Dots(static_cast<int>(d));
    Lost();
    Label();
    Write();
  }

private:
  std::uint32_t ClusterBytes() const { return image_.clusterBytes; }
  std::uint8_t* Raw(const SlotRef& s) { return bytes_[s.directory].data() + s.slot * entry::kSize; }
  std::string PathAt(const SlotRef& s) {
    for (const ScannedEntry& e : scan_.entries)
      if (e.directory == s.directory && e.slot == s.slot) return e.path;
    return scan_.directories[s.directory].path;
  }
  static FindingKind BreakKind(ChainBreak b) {
    switch (b) {
      case ChainBreak::Loop: return FindingKind::ChainLoops;
      case ChainBreak::Free: return FindingKind::ChainFree;
      case ChainBreak::Bad: return FindingKind::ChainBad;
      default: return FindingKind::ChainOutside;
    }
  }
  void Act(std::string text) { report_.actions.push_back({std::move(text)}); }
  // "mended PATH: what was found there".
  bool Mended(FindingKind kind, const std::string& path) {
    for (const Finding& f : scan_.findings)
      if (f.kind == kind && (f.place.path == path || f.place.area != Place::Area::Entry)) {
        Act(FormatTextId(kTxtRepairMended, {path, f.text}));
        return true;
      }
    return false;
  }

  // Marks an entry deleted with the long-name entries before it.
  void Remove(const SlotRef& s) {
    Raw(s)[0] = entry::kDeleted;
    for (std::uint32_t k = s.slot; k > 0; --k) {
      std::uint8_t* e = Raw({s.directory, k - 1});
      if (e[entry::kAttr] != attr::kLongName || e[0] == entry::kDeleted) break;
      e[0] = entry::kDeleted;
    }
  }

  // Free clusters for new copies and directories: all of them, or none.
  bool Allocate(std::size_t n, std::vector<std::uint16_t>& out) {
    out.clear();
    for (std::uint32_t c = 2; c < limit_ && out.size() < n; ++c)
      if (fat_[c] == kFatFree && !taken_[c]) out.push_back(static_cast<std::uint16_t>(c));
    if (out.size() < n) return false;
    for (std::uint16_t c : out) taken_[c] = true;
    return true;
  }

  void Link(const std::vector<std::uint16_t>& chain) {
    for (std::size_t i = 0; i < chain.size(); ++i) fat_[chain[i]] = i + 1 < chain.size() ? chain[i + 1] : kFatEndMark;
  }

  void Entry(int id) {
    const ScannedEntry& item = scan_.entries[id];
    const SlotRef where{item.directory, item.slot};
    if (item.secondPath) {
      Remove(where);
      Mended(FindingKind::CrossLinked, item.path);
      return;
    }
    std::vector<std::uint16_t> keep = item.clusters;
    std::uint32_t size = item.size;
    if (item.isDirectory) {
      if (keep.empty()) {
        // A directory with no cluster of its own holds nothing to keep.
        Remove(where);
        Mended(BreakKind(item.chainBreak), item.path);
        return;
      }
      if (item.chainBreak != ChainBreak::None) Act(FormatTextId(kTxtRepairCutChain, {item.path, U(keep.size())}));
      if (item.size != 0) {
        size = 0;
        Mended(FindingKind::DirectorySize, item.path);
      }
    } else {
      const std::uint32_t needed = image_.ClustersFor(item.size);
      const std::uint64_t held = std::uint64_t{keep.size()} * ClusterBytes();
      if (keep.size() > needed) {
        keep.resize(needed);
        Act(FormatTextId(kTxtRepairCutChain, {item.path, U(needed)}));
      } else if (held < item.size) {
        size = static_cast<std::uint32_t>(held);
        Act(FormatTextId(kTxtRepairShortened, {item.path, U(size), U(item.size - size)}));
      } else if (item.chainBreak != ChainBreak::None) {
        Act(FormatTextId(kTxtRepairCutChain, {item.path, U(keep.size())}));
      }
    }
    // Clusters an earlier entry holds are copied for this one.
    std::vector<std::size_t> shared;
    for (std::size_t i = 0; i < keep.size(); ++i)
      if (owner_[keep[i]] >= 0) shared.push_back(i);
    if (!shared.empty()) {
      std::vector<std::uint16_t> fresh;
      if (!Allocate(shared.size(), fresh)) {
        report_.refused.push_back(
            FormatTextId(kTxtFilesShareClusters, {scan_.entries[owner_[keep[shared[0]]]].path, item.path}) + ": " +
            Status::Fail(Cause::ImageFull).Text());
        return;
      }
      std::vector<std::uint8_t> data(ClusterBytes());
      for (std::size_t k = 0; k < shared.size(); ++k) {
        image_.ReadBytes(image_.ClusterOffset(keep[shared[k]]), ClusterBytes(), data.data());
        image_.WriteBytes(image_.ClusterOffset(fresh[k]), ClusterBytes(), data.data());
        keep[shared[k]] = fresh[k];
      }
      Act(FormatTextId(kTxtRepairOwnCopy, {item.path, U(shared.size())}));
    }
    for (std::uint16_t c : keep) owner_[c] = id;
    Link(keep);
    std::uint8_t* e = Raw(where);
    boot::Put16(e, entry::kCluster, keep.empty() ? 0 : keep.front());
    boot::Put32(e, entry::kFileSize, size);
    if (item.subdirectory >= 0) dirClusters_[item.subdirectory] = keep;
  }

  // Live short names of a directory, to keep new names apart from them.
  bool NameTaken(int d, const std::uint8_t* name11, std::uint32_t except) {
    const std::vector<std::uint8_t>& bytes = bytes_[d];
    for (std::uint32_t k = 0; k * entry::kSize < bytes.size(); ++k) {
      const std::uint8_t* e = bytes.data() + k * entry::kSize;
      if (e[0] == entry::kEnd) break;
      if (k == except || e[0] == entry::kDeleted || e[entry::kAttr] == attr::kLongName) continue;
      if (std::memcmp(e, name11, 11) == 0) return true;
    }
    return false;
  }

  void Rename(const SlotRef& s) {
    std::uint8_t* e = Raw(s);
    std::array<std::uint8_t, 11> name;
    std::memcpy(name.data(), e, 11);
    const std::string before = PathAt(s);
    for (std::size_t i = 0; i < 11; ++i) {
      const std::uint8_t c = name[i];
      if ((c < 0x20 && !(i == 0 && c == 0x05)) || c == 0x7F || c == '.' || (c != 0 && std::strchr("*?<>|\"\\/:", c)))
        name[i] = '_';
    }
    if (name[0] == ' ') name[0] = '_';
    const std::size_t base = static_cast<std::size_t>(std::find(name.begin(), name.begin() + 8, ' ') - name.begin());
    for (unsigned n = 1; NameTaken(s.directory, name.data(), s.slot) && n < kMaxRecovered; ++n) {
      const std::string tail = "~" + std::to_string(n);
      const std::size_t at = std::min(base, 8 - tail.size());
      std::memcpy(name.data() + at, tail.data(), tail.size());
    }
    std::memcpy(e, name.data(), 11);
    // The long name stays with its entry: its checksum follows the new name.
    const std::uint8_t sum = ShortNameChecksum(name.data());
    for (std::uint32_t k = s.slot; k > 0; --k) {
      std::uint8_t* l = Raw({s.directory, k - 1});
      if (l[entry::kAttr] != attr::kLongName || l[0] == entry::kDeleted) break;
      l[lfn::kChecksum] = sum;
    }
    const std::string& dir = scan_.directories[s.directory].path;
    Act(FormatTextId(kTxtRepairRenamed,
                     {before, (dir == "\\" ? "\\" : dir + "\\") + ShownShortName(name.data(), name.data() + 8, 0, image_.codePage)}));
  }

  static void MakeDot(std::uint8_t* e, const std::array<std::uint8_t, 11>& name, std::uint16_t cluster,
                      const std::uint8_t* from) {
    std::memset(e, 0, entry::kSize);
    std::memcpy(e, name.data(), 11);
    e[entry::kAttr] = attr::kDirectory;
    std::memcpy(e + entry::kTime, from + entry::kTime, 4);
    boot::Put16(e, entry::kCluster, cluster);
  }

  // "." and ".." in the first two slots, pointing where the directory is.
  void Dots(int d) {
    const ScannedDirectory& dir = scan_.directories[d];
    if (dirClusters_[d].empty()) return;
    const ScannedEntry& owner = scan_.entries[dir.entry];
    const std::uint16_t self = dirClusters_[d].front();
    const std::uint16_t up = dir.parent == 0 ? 0 : dirClusters_[dir.parent].front();
    const std::uint8_t* from = Raw({owner.directory, owner.slot});
    std::vector<std::uint8_t>& bytes = bytes_[d];
    const std::uint32_t count = static_cast<std::uint32_t>(bytes.size() / entry::kSize);
    auto isDot = [&](std::uint32_t slot) {
      const std::uint8_t* e = bytes.data() + slot * entry::kSize;
      return slot < count && std::memcmp(e, (slot == 0 ? kDotName11 : kDotDotName11).data(), 11) == 0 &&
             (e[entry::kAttr] & attr::kDirectory);
    };
    auto isFree = [&](std::uint32_t slot) {
      return slot < count && (bytes[slot * entry::kSize] == entry::kEnd || bytes[slot * entry::kSize] == entry::kDeleted);
    };
    // Entries standing in those slots move to the end of the directory.
    std::uint32_t first = 2, last = 0;
    for (std::uint32_t slot = 0; slot < 2; ++slot)
      if (!isDot(slot) && !isFree(slot)) first = std::min(first, slot), last = slot;
    if (first < 2) {
      // A run of long-name entries moves with the short entry that ends it.
      while (last + 1 < count && bytes[last * entry::kSize + entry::kAttr] == attr::kLongName) ++last;
      const std::uint32_t length = last - first + 1;
      std::uint32_t end = std::max<std::uint32_t>(last + 1, 2);
      while (end < count && bytes[end * entry::kSize] != entry::kEnd) ++end;
      while (end + length > bytes.size() / entry::kSize) {
        std::vector<std::uint16_t> grown;
        if (!Allocate(1, grown)) {
          report_.refused.push_back(FormatTextId(kTxtCheckDotMissing, {std::string(".")}) + " (" + dir.path + "): " +
                                    Status::Fail(Cause::ImageFull).Text());
          return;
        }
        dirClusters_[d].push_back(grown.front());
        bytes.resize(bytes.size() + ClusterBytes(), 0);
      }
      std::memcpy(bytes.data() + end * entry::kSize, bytes.data() + first * entry::kSize, length * entry::kSize);
      for (std::uint32_t k = first; k <= last; ++k) bytes[k * entry::kSize] = entry::kDeleted;
      // The slot after the moved run was the end mark; what follows it is unused.
      Link(dirClusters_[d]);
    }
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
      const std::uint16_t wants = slot == 0 ? self : up;
      std::uint8_t* e = bytes.data() + slot * entry::kSize;
      const std::string shown = slot == 0 ? "." : "..";
      const std::uint16_t has = boot::Get16(e, entry::kCluster);
      const bool wasDot = isDot(slot);  // moved entries were marked deleted
      if (wasDot && has == wants) continue;
      MakeDot(e, slot == 0 ? kDotName11 : kDotDotName11, wants, from);
      Act(FormatTextId(kTxtRepairMended, {dir.path, wasDot ? FormatTextId(kTxtCheckDotWrong, {shown, U(has), U(wants)})
                                                           : FormatTextId(kTxtCheckDotMissing, {shown})}));
    }
  }

  // Lost chains become FOUND.nnn\FILEnnnn.CHK, or free clusters.
  void Lost() {
    std::vector<bool> owned(limit_, false);
    for (std::uint32_t c = 0; c < limit_; ++c) owned[c] = owner_[c] >= 0 || taken_[c];
    const auto chains = LostChains(fat_, limit_, owned);
    if (chains.empty()) return;
    if (!options_.recoverLost || chains.size() > kMaxRecovered) {
      std::uint64_t freed = 0;
      for (const auto& chain : chains)
        for (std::uint16_t c : chain) fat_[c] = kFatFree, ++freed;
      Act(FormatTextId(kTxtRepairFreedLost, {U(freed)}));
      return;
    }
    // A free slot in the root and a name no entry has.
    std::vector<std::uint8_t>& root = bytes_[0];
    std::uint32_t slot = 0;
    const std::uint32_t rootCount = static_cast<std::uint32_t>(root.size() / entry::kSize);
    while (slot < rootCount && root[slot * entry::kSize] != entry::kEnd && root[slot * entry::kSize] != entry::kDeleted)
      ++slot;
    std::array<std::uint8_t, 11> name;
    unsigned number = 0;
    for (; number < kMaxNumbered; ++number) {
      char text[12];
      std::snprintf(text, sizeof text, "%-8s%03u", kFoundBase, number);
      std::memcpy(name.data(), text, 11);
      if (!NameTaken(0, name.data(), rootCount)) break;
    }
    const std::uint32_t entries = 2 + static_cast<std::uint32_t>(chains.size());
    const std::uint32_t clusters = (entries * entry::kSize + ClusterBytes() - 1) / ClusterBytes();
    std::vector<std::uint16_t> directory;
    if (slot >= rootCount || number >= kMaxNumbered || !Allocate(clusters, directory)) {
      report_.refused.push_back(FormatTextId(kTxtCheckLostClusters, {U(0), U(0), U(chains.size())}) + ": " +
                                Status::Fail(slot >= rootCount ? Cause::DirectoryFull : Cause::ImageFull).Text());
      return;
    }
    const DosDateTime now = CurrentDosDateTime();
    auto entryBytes = [&](std::uint8_t* e, const std::uint8_t* n11, std::uint8_t attributes, std::uint16_t first,
                          std::uint32_t size) {
      std::memset(e, 0, entry::kSize);
      std::memcpy(e, n11, 11);
      e[entry::kAttr] = attributes;
      boot::Put16(e, entry::kTime, now.time);
      boot::Put16(e, entry::kDate, now.date);
      boot::Put16(e, entry::kCluster, first);
      boot::Put32(e, entry::kFileSize, size);
    };
    std::vector<std::uint8_t> found(std::size_t{clusters} * ClusterBytes(), 0);
    entryBytes(found.data(), kDotName11.data(), attr::kDirectory, directory.front(), 0);
    entryBytes(found.data() + entry::kSize, kDotDotName11.data(), attr::kDirectory, 0, 0);
    const std::string folder = "\\" + ShownShortName(name.data(), name.data() + 8, 0, image_.codePage);
    for (std::size_t k = 0; k < chains.size(); ++k) {
      char text[12];
      std::snprintf(text, sizeof text, "%s%04u%s", kRecoveredBase, static_cast<unsigned>(k), kRecoveredExt);
      Link(chains[k]);
      for (std::uint16_t c : chains[k]) owner_[c] = 0;
      entryBytes(found.data() + (2 + k) * entry::kSize, reinterpret_cast<const std::uint8_t*>(text), attr::kArchive,
                 chains[k].front(), static_cast<std::uint32_t>(chains[k].size() * ClusterBytes()));
      Act(FormatTextId(kTxtRepairSavedLost,
                       {U(chains[k].size()), folder + "\\" + ShownShortName(reinterpret_cast<const std::uint8_t*>(text),
                                                                           reinterpret_cast<const std::uint8_t*>(text) + 8, 0,
                                                                           image_.codePage)}));
    }
    Link(directory);
    for (std::size_t k = 0; k < directory.size(); ++k)
      image_.WriteBytes(image_.ClusterOffset(directory[k]), ClusterBytes(), found.data() + k * ClusterBytes());
    entryBytes(root.data() + slot * entry::kSize, name.data(), attr::kDirectory, directory.front(), 0);
  }

  void Label() {
    if (!scan_.labelsDiffer) return;
    static const char kNoName[] = "NO NAME    ";
    const std::uint8_t* label = scan_.rootLabel ? scan_.rootLabel->data() : reinterpret_cast<const std::uint8_t*>(kNoName);
    std::memcpy(image_.bootHead.data() + boot::kVolumeLabel, label, 11);
    image_.WriteBytes(boot::kVolumeLabel, 11, label);
    Mended(FindingKind::LabelsDiffer, "boot sector");
  }

  void Write() {
    image_.WriteBytes(image_.rootStart, static_cast<std::uint32_t>(bytes_[0].size()), bytes_[0].data());
    for (std::size_t d = 1; d < bytes_.size(); ++d) {
      const auto& clusters = dirClusters_[d];
      for (std::size_t k = 0; k < clusters.size() && (k + 1) * ClusterBytes() <= bytes_[d].size(); ++k)
        image_.WriteBytes(image_.ClusterOffset(clusters[k]), ClusterBytes(), bytes_[d].data() + k * ClusterBytes());
    }
    image_.fat = fat_;
    image_.fatLoaded = true;
    image_.freeHint = 2;
    image_.WriteFat();
    image_.treeCached = false;
    image_.treeBuilt = false;
    image_.rootNodes.reset();
    image_.currentNodes = nullptr;
    image_.currentPath = "\\";
  }

  FatVolume& image_;
  VolumeScan& scan_;
  const RepairOptions& options_;
  RepairReport& report_;
  std::vector<std::uint16_t> fat_;
  std::uint32_t limit_;
  std::vector<int> owner_;   // the entry whose chain holds each cluster after the repair
  std::vector<bool> taken_;  // clusters given to copies and new directories
  std::vector<std::vector<std::uint8_t>> bytes_;          // each directory's entries, mended
  std::vector<std::vector<std::uint16_t>> dirClusters_;  // where each subdirectory is written
};

}  // namespace

RepairReport RepairImage(FatVolume& image, const RepairOptions& options) {
  RepairReport report;
  VolumeScan scan = ScanVolume(image, options.scan);
  report.status = scan.status;
  if (!scan.status) return report;
  report.found = scan.findings;
  if (scan.findings.empty()) return report;
  Repair(image, scan, options, report).Run();
  report.remaining = ScanVolume(image).findings;
  return report;
}

}  // namespace kvx
