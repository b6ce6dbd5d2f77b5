#pragma once
// What a check of an image finds and what its repair does, each with its
// place, in words of the current language.

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

enum class FindingKind {
  ImageSize,         // the boot sector's size disagrees with the image
  NonStandard,       // a geometry field disagrees with the standard format of that size
  FatCopiesDiffer,
  LostClusters,
  CrossLinked,
  ChainLoops,
  ChainOutside,      // leaves the data area (or starts outside it)
  ChainFree,         // runs into a free cluster
  ChainBad,          // runs into a cluster marked bad
  ChainShort,        // ends before the file's size
  ChainLong,         // goes on past the file's size
  BadName,
  BadAttributes,
  DotMissing,
  DotWrong,
  DotMisplaced,
  LongNameOrphan,
  LongNameChecksum,
  LabelsDiffer,
  DirectorySize,
  TooDeep,
};

// A stable name for scripts: "lost-clusters".
const char* KindName(FindingKind kind);

// Where a finding is.
struct Place {
  enum class Area { BootSector, Fat, Entry };
  Area area = Area::BootSector;
  std::string path;       // the entry's image path (Entry)
  std::string directory;  // the image path of the directory holding it (Entry)
  std::uint32_t slot = 0; // its position in that directory (Entry)

  static Place Boot() { return {}; }
  static Place Table() { return {Area::Fat, {}, {}, 0}; }
  static Place Entry(std::string path, std::string directory, std::uint32_t slot) {
    return {Area::Entry, std::move(path), std::move(directory), slot};
  }
  // "boot sector", "FAT", "\GAMES\CHESS.EXE (entry 3 of \GAMES)".
  std::string Text() const;
  // "boot-sector", "fat", "entry".
  const char* AreaName() const;
};

struct Finding {
  FindingKind kind;
  Place place;
  std::string text;  // what is wrong and what it means, current language
};

// One thing a repair did.
struct RepairAction {
  std::string text;  // current language
};

}  // namespace kvx
