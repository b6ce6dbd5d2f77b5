#pragma once
// The file system of one floppy image: boot sector parameters, the cached
// allocation table, the directory tree and the current directory. The bytes
// of the disk are reached only through ReadBytes and WriteBytes.

#include "image/BootSectorLayout.h"
#include "image/DirEntry.h"
#include "shell/Status.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvx {

// Allocation-table entries in memory: 0 free, 2..0xFFEF next cluster,
// 0xFFF0 and above end a chain. 12-bit marks 0xFF1..0xFFF are held as
// 0xFFF1..0xFFFF.
inline constexpr std::uint16_t kFatFree = 0;
inline constexpr std::uint16_t kFatChainEnd = 0xFFF0;  // first value that ends a chain
inline constexpr std::uint16_t kFatEndMark = 0xFFFF;   // what we write as end of chain
inline constexpr std::uint16_t kFatBad = 0xFFF7;       // a bad cluster; 0xFFF0..0xFFF6 are reserved
inline constexpr std::uint16_t kFatEndFirst = 0xFFF8;  // first true end-of-chain mark
// Up to this many clusters the table is 12-bit on disk.
inline constexpr std::uint32_t kMaxFat12Clusters = 4079;
// DOS paths end at 64 characters, some 30 levels; deeper trees are damaged.
inline constexpr unsigned kMaxDirectoryDepth = 256;
// A directory holds at most this many entries (positions are 16-bit).
inline constexpr std::uint32_t kMaxDirectoryEntries = 65536;

class UserInterface;

// The allocation table codec: `bytes` bytes of one table copy to entries in
// memory (12-bit marks as above) and back.
std::vector<std::uint16_t> DecodeFat(const std::uint8_t* table, std::uint32_t bytes, bool fat12);
std::vector<std::uint8_t> EncodeFat(const std::vector<std::uint16_t>& fat, std::uint32_t bytes, bool fat12);

// Where a parameter block puts the parts of its volume, in bytes.
struct BootLayout {
  std::uint32_t fatStart = 0;
  std::uint32_t fatBytes = 0;
  std::uint32_t fatCount = 0;
  std::uint32_t rootStart = 0;
  std::uint32_t rootEntries = 0;
  std::uint32_t dataStart = 0;
  std::uint32_t clusterBytes = 0;
  std::uint32_t diskClusters = 0;   // total sectors / sectors per cluster
  std::uint32_t dataClusters = 0;   // whole clusters from dataStart to the volume's end
};
// Reads the parameter block of a boot sector's first kHeadBytes bytes.
// Returns 0, or the text saying why it describes no FAT12 volume.
int BootLayoutProblem(const std::uint8_t* head, BootLayout* out = nullptr);

enum class DirectoryMove { Root, Parent, Enter };

// Room status of a directory.
inline constexpr int kNoRoom = 0;
inline constexpr int kRoomAfterGrowing = 1;
inline constexpr int kFreeSlot = 2;

class FatVolume {
public:
  FatVolume() = default;
  virtual ~FatVolume() = default;
  FatVolume(const FatVolume&) = delete;
  FatVolume& operator=(const FatVolume&) = delete;

  // Resets every file-system field.
  virtual void Init();
  // Releases the table and the tree, then Init.
  virtual void Clear();
  virtual bool ReadBytes(std::uint32_t offset, std::uint32_t length, std::uint8_t* destination,
                         const std::uint8_t** direct = nullptr) = 0;
  virtual bool WriteBytes(std::uint32_t offset, std::uint32_t length, const std::uint8_t* source) = 0;

  // --- boot sector ---------------------------------------------------------
  // Reads the parameter block into the layout fields. Refuses blocks with a
  // zero size field or a system area larger than the declared image.
  bool ParseBootSector();
  std::uint32_t ClusterSize();
  std::uint32_t TotalBytes();
  std::uint32_t DeclaredImageBytes() const;  // bytes per sector x total sectors (after parsing)
  std::uint16_t SectorsPerTrack() const { return boot::Get16(bootHead.data(), boot::kSectorsPerTrack); }
  std::uint16_t Heads() const { return boot::Get16(bootHead.data(), boot::kHeads); }

  // --- allocation table ----------------------------------------------------
  bool LoadFat();
  bool WriteFat();
  bool IsFat12() const { return diskClusters <= kMaxFat12Clusters; }
  std::uint16_t GetFatEntry(std::uint16_t cluster);
  bool SetFatEntry(std::uint16_t cluster, std::uint16_t value);
  std::uint16_t FirstFreeCluster();
  std::uint32_t FreeClusterCount();
  std::uint32_t FreeBytes();
  std::uint32_t ClustersFor(std::uint32_t size) const;
  // Whether n is a data cluster of this volume (2 .. dataClusters + 1).
  bool IsDataCluster(std::uint32_t n) const { return n >= 2 && n < dataClusters + 2u; }
  std::uint32_t ClusterOffset(std::uint16_t n) const { return dataStart + (n - 2u) * clusterBytes; }
  bool ReadCluster(std::uint16_t n, std::uint8_t* destination, std::uint32_t length,
                   const std::uint8_t** direct = nullptr);
  bool WriteCluster(std::uint16_t n, const std::uint8_t* source, std::uint32_t length, bool pad);
  // The clusters of a chain from `first`; false for a chain that loops,
  // leaves the table or meets a free entry.
  bool ChainClusters(std::uint16_t first, std::vector<std::uint16_t>& clusters);
  // Reads a chain; length 0 reads the whole chain and returns its length.
  bool ReadChain(std::uint16_t first, std::uint32_t& length, std::vector<std::uint8_t>& out);
  bool WriteChain(std::uint16_t first, std::uint32_t length, const std::uint8_t* source);
  bool FreeChain(std::uint16_t first);
  // Whether a track-sized byte range must be transferred (holds system area or used clusters).
  bool RangeInUse(std::uint32_t offset, std::uint32_t length);
  // Whether a store filled up to `bytes` holds the whole system area.
  bool SystemAreaStored(std::uint32_t bytes);

  // --- directory tree ------------------------------------------------------
  // True only once the final tree (with every subdirectory) exists.
  bool EnsureTree();
  bool ChangeDirectory(DirectoryMove move, std::uint16_t index = 0);
  // Position of the first node of the current directory with this 8.3 name; -1 if none.
  int FindNode(const std::uint8_t* name8, const std::uint8_t* ext3) const;
  // Enters the directory whose long or short name is `name` (UTF-8), without
  // regard to case.
  bool ChangeDirectoryByName(const std::string& name);
  // Position of the node of the current directory whose long or short name
  // is `name`, without regard to case; -1 if none.
  int FindByName(const std::string& name) const;
  // The name a node shows: its long name, else its 8.3 name in its case (UTF-8).
  std::string ShownName(const DirNode& node) const;
  // The name a file gets on the host: its long name, else its 8.3 name in
  // the case its flags give (as stored without them), as Linux and mtools
  // name it.
  std::string NameOnHost(const DirNode& node) const;
  // The current path (UTF-8, the names as they show), "\" for the root;
  // fails when it has maxLength characters or more (maxLength 0: no limit).
  bool GetCurrentPath(std::string& out, std::size_t maxLength = 0);
  std::uint32_t ListCount();
  // The current directory's entries; a sorted list always has its names.
  bool FillListEntries(char sortKey, std::vector<ListEntry>& items, ListDetail detail = ListDetail::Full);
  // The label, 11 characters space padded; false when the root holds none.
  bool GetVolumeLabel(std::string& out);
  // Builds the nodes of one directory from the maxEntries raw entries of its
  // buffer, up to the end mark; with recurse, every subdirectory below it
  // too. `firstCluster` is where those entries are (0 for the root).
  Status BuildNodeArray(const std::uint8_t* entries, std::uint32_t maxEntries, NodeArray* parent,
                        std::uint16_t firstCluster, bool recurse, std::unique_ptr<NodeArray>& out);
  // --- directory updates (current directory) -------------------------------
  // Room for `entries` more entries in one run: kNoRoom, kRoomAfterGrowing
  // (a subdirectory that can take the clusters it needs) or kFreeSlot.
  int DirectoryRoom(std::uint32_t entries = 1);
  // Writes a 32-byte entry into the first free slot, growing a subdirectory
  // by a cluster when it has none; returns the room status used (kNoRoom
  // when nothing was written) and, in slot, where the entry went.
  int AddDirEntry(const std::uint8_t* entry, std::uint32_t* slot = nullptr);
  // The same for a run of entries (long-name entries, then their short
  // entry) in consecutive slots; `firstSlot` gets where the run starts.
  int AddDirEntries(const std::vector<RawEntry32>& run, std::uint32_t* firstSlot = nullptr);
  // Marks deleted the entry of this node of the current directory and the
  // long-name entries that belong to it. Fails, changing nothing, when the
  // entry is not where the tree says.
  Status DeleteDirEntry(const DirNode& node);
  // The 32 bytes of this node's entry in the current directory; fails when
  // the entry is not where the tree says.
  Status ReadDirEntry(const DirNode& node, RawEntry32& out);
  // Sets read-only, hidden, system and archive of node `index` of the
  // current directory as `attributes` has them (its other bits are kept).
  Status SetAttributes(std::uint16_t index, std::uint8_t attributes);
  // Whether a new file of `size` bytes and its `entries` entries fit.
  bool HasRoomFor(std::uint32_t size, std::uint32_t entries = 1);
  // Keep the tree in step after AddDirEntry / DeleteDirEntry.
  bool AppendNode(DirNode node);
  void RemoveNode(std::uint16_t index);

  // Why the last tree build failed (success when it did not).
  const Status& TreeStatus() const { return treeStatus_; }

  // --- the record ------------------------------------------------------------
  bool fatLoaded = false;
  bool treeCached = false;
  bool treeBuilt = false;
  bool bpbParsed = false;
  bool hasLabel = false;
  std::vector<std::uint16_t> fat;  // fatEntryCount entries
  std::unique_ptr<NodeArray> rootNodes;
  NodeArray* currentNodes = nullptr;
  std::string currentPath = "\\";
  std::array<std::uint8_t, 11> volumeLabel{};
  std::uint32_t fatStart = 0;
  std::uint32_t diskClusters = 0;
  std::uint32_t fatBytes = 0;
  std::uint32_t freeHint = 2;
  std::uint32_t clusterBytes = 0;
  std::uint32_t rootStart = 0;
  std::uint32_t dataStart = 0;
  std::uint32_t dataClusters = 0;
  std::uint32_t rootEntries = 0;
  std::uint32_t fatCount = 0;
  std::array<std::uint8_t, boot::kHeadBytes> bootHead{};
  std::uint32_t imageSize = 0;
  bool imagePresent = false;
  bool fileSystemReady = false;
  // Where the image file held no data or data read with an error, one line
  // per track; those sectors read as filler. Empty when none; Clear empties it.
  std::vector<std::string> damagedSectors;
  // OEM code page of the names in the image; kept across Clear.
  int codePage = 437;
  // Whether new names get long-name entries where they need them; kept across Clear.
  bool longNames = true;

  // Where messages go; may be null.
  void SetUserInterface(UserInterface* ui) { ui_ = ui; }
  UserInterface* userInterface() const { return ui_; }

  std::uint32_t fatEntryCount() const { return static_cast<std::uint32_t>(fat.size()); }
  std::uint32_t rootNodeCount() const { return rootNodes ? static_cast<std::uint32_t>(rootNodes->size()) : 0; }
  std::uint32_t currentNodeCount() const { return currentNodes ? static_cast<std::uint32_t>(currentNodes->size()) : 0; }

protected:
  UserInterface* ui_ = nullptr;

private:
  // The raw entries of the current directory.
  struct RawDirectory {
    bool root = true;
    std::uint16_t firstCluster = 0;
    std::vector<std::uint8_t> bytes;
    std::uint32_t capacity = 0;  // entries
  };
  bool ReadCurrentDirectory(RawDirectory& dir);
  bool PlanRun(const RawDirectory& dir, std::uint32_t entries, std::uint32_t& slot, std::uint32_t& grow);
  bool WriteCurrentDirectory(const RawDirectory& dir);
  // The entry of a node in its read directory; fails when it is not where the tree says.
  Status EntryOf(const DirNode& node, RawDirectory& dir, std::uint8_t*& e);
  void AdvanceFreeHint();
  struct TreeBuild;
  Status BuildNodes(TreeBuild& build, const std::uint8_t* entries, std::uint32_t maxEntries, NodeArray* parent,
                    std::uint16_t firstCluster, unsigned depth, std::unique_ptr<NodeArray>& out);
  Status treeStatus_;
};

// Puts the current directory back as it was, for walks through the tree.
class KeepCurrentDirectory {
public:
  explicit KeepCurrentDirectory(FatVolume& volume)
      : volume_(volume), nodes_(volume.currentNodes), path_(volume.currentPath) {}
  ~KeepCurrentDirectory() {
    volume_.currentNodes = nodes_;
    volume_.currentPath = path_;
  }
  KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
  KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;

private:
  FatVolume& volume_;
  NodeArray* nodes_;
  std::string path_;
};

}  // namespace kvx
