#pragma once
// One pass over an image's boot sector, allocation tables and directory
// tree that goes on past damage: what a check reports and a repair mends.
// It reads the raw entries itself, as the tree builder refuses damaged trees.

#include "check/Finding.h"
#include "shell/Status.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvx {

class FatVolume;

enum class ChainBreak { None, Loop, Outside, Free, Bad };

struct ScannedDirectory {
  std::string path;                 // "\\" for the root
  int entry = -1;                   // the entry that leads here; -1 for the root
  int parent = -1;                  // -1 for the root
  std::vector<std::uint8_t> bytes;  // its entries as read
};

// One file or subdirectory entry.
struct ScannedEntry {
  int directory = 0;  // where the entry is
  std::uint32_t slot = 0;
  std::string path;
  bool isDirectory = false;
  std::uint32_t size = 0;
  std::vector<std::uint16_t> clusters;  // the sound part of its chain
  ChainBreak chainBreak = ChainBreak::None;
  std::uint16_t breakCluster = 0;
  int subdirectory = -1;    // the directory it leads to, when it was read
  bool secondPath = false;  // a directory whose first cluster another directory holds
  Place Where(const std::vector<ScannedDirectory>& directories) const;
};

// Entries of one directory, by slot.
struct SlotRef {
  int directory;
  std::uint32_t slot;
};

struct VolumeScan {
  Status status;  // fails when the boot sector describes no FAT12 volume
  std::vector<Finding> findings;
  std::vector<std::uint16_t> fat;  // the copy that agrees best with the directories
  std::uint32_t fatCopy = 0;       // which one (from 0)
  bool copiesDiffer = false;
  std::vector<ScannedDirectory> directories;  // [0] is the root
  std::vector<ScannedEntry> entries;
  std::vector<std::vector<SlotRef>> strayLongNames;  // runs of long-name entries of no file
  std::vector<SlotRef> misplacedDots;
  std::vector<SlotRef> badNames;
  struct Attributes {
    SlotRef where;
    std::uint8_t mended;  // what they should be
  };
  std::vector<Attributes> badAttributes;
  std::vector<int> directorySizes;  // entries of directories with a size
  std::optional<std::array<std::uint8_t, 11>> rootLabel;
  bool labelsDiffer = false;
};

struct ScanOptions {
  std::optional<std::uint64_t> heldBytes;  // what the image file holds, when known
};

VolumeScan ScanVolume(FatVolume& image, const ScanOptions& options = {});

// The clusters that are in use in `fat` but that no chain of `owned` holds,
// as chains (each in link order).
std::vector<std::vector<std::uint16_t>> LostChains(const std::vector<std::uint16_t>& fat, std::uint32_t limit,
                                                   const std::vector<bool>& owned);

// Whether an 11-byte short name holds what DOS cannot reach.
bool DamagedShortName(const std::uint8_t* name11);

// The shown 11-byte name of the "." and ".." entries.
extern const std::array<std::uint8_t, 11> kDotName11;
extern const std::array<std::uint8_t, 11> kDotDotName11;

}  // namespace kvx
