#pragma once
// The 32-byte directory entry, the in-memory directory nodes and the items of
// the file list.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvx {

namespace entry {
inline constexpr std::size_t kSize = 32;
inline constexpr std::size_t kName = 0x00;     // 8 bytes, space padded
inline constexpr std::size_t kExt = 0x08;      // 3 bytes
inline constexpr std::size_t kAttr = 0x0B;
inline constexpr std::size_t kTime = 0x16;     // hour << 11 | minute << 5 | second / 2
inline constexpr std::size_t kDate = 0x18;     // (year - 1980) << 9 | month << 5 | day
inline constexpr std::size_t kCluster = 0x1A;  // 16-bit
inline constexpr std::size_t kFileSize = 0x1C; // 32-bit

inline constexpr std::uint8_t kEnd = 0x00;      // first name byte: no entry from here on
inline constexpr std::uint8_t kDeleted = 0xE5;  // first name byte: deleted entry
}  // namespace entry

namespace attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolumeLabel = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
inline constexpr std::uint8_t kLongName = 0x0F;  // long-name entries of later systems
}  // namespace attr

// One raw directory entry.
using RawEntry32 = std::array<std::uint8_t, entry::kSize>;

struct NodeArray;

// One live entry of a directory. A subdirectory's node owns the array of its
// own nodes; "." and ".." nodes own nothing (the arrays know their parent).
// Only the "." and ".." in the first two slots of a subdirectory are links;
// entries so named anywhere else are kept as they are and never followed.
struct DirNode {
  std::array<std::uint8_t, 8> name{};
  std::array<std::uint8_t, 3> ext{};
  std::uint8_t attr = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint16_t cluster = 0;
  std::uint32_t size = 0;
  std::uint32_t slot = 0;               // position of the entry in its directory
  std::uint32_t firstSlot = 0;          // of its long-name entries; slot when it has none
  std::uint8_t caseFlags = 0;           // byte 12: lower-case base name (0x08) and extension (0x10)
  std::string longName;                 // UTF-8; empty when it has none
  std::unique_ptr<NodeArray> children;  // a subdirectory's nodes
  enum class Link : std::uint8_t { None, Self, Parent };
  Link link = Link::None;               // "." and ".." of a subdirectory

  bool IsDirectory() const { return (attr & attr::kDirectory) != 0; }
  bool IsDot() const { return link == Link::Self; }
  bool IsDotDot() const { return link == Link::Parent; }
  bool IsDotEntry() const { return link != Link::None; }
};

// The nodes of one directory in the order of their entries on disk; a
// subdirectory's array starts with "." and ".." when its first two slots
// hold them. `firstCluster` is where the directory's entries are, as the
// entry that leads to it says (0 for the root): edits find a directory
// through it, never through its own "." entry.
struct NodeArray {
  std::vector<DirNode> nodes;
  NodeArray* parent = nullptr;  // null for the root
  std::uint16_t firstCluster = 0;

  std::size_t size() const { return nodes.size(); }
  bool empty() const { return nodes.empty(); }
  DirNode& operator[](std::size_t i) { return nodes[i]; }
  const DirNode& operator[](std::size_t i) const { return nodes[i]; }
  auto begin() { return nodes.begin(); }
  auto end() { return nodes.end(); }
  auto begin() const { return nodes.begin(); }
  auto end() const { return nodes.end(); }
  bool IsRoot() const { return parent == nullptr; }
  // Whether it holds nothing but "." and "..".
  bool HoldsOnlyDots() const;
};

// Copies name, extension, attribute, time, date, first cluster and size.
DirNode EntryToNode(const std::uint8_t* entry);

// Sort keys of the file list.
enum SortKey : char {
  kSortDiskOrder = 'H',
  kSortName = 'I',
  kSortExtension = 'J',
  kSortSize = 'K',
  kSortDate = 'L',
};

// One line of the file list.
struct ListEntry {
  std::array<std::uint8_t, 8> rawName{};
  std::array<std::uint8_t, 3> rawExt{};
  std::string displayName;  // UTF-8: the long name, else the 8.3 name in the case it shows
  std::string shortName;    // UTF-8: the 8.3 name as stored, "LONGFI~1.TXT"
  std::string hostName;     // UTF-8: what extraction names it (HostNameFor makes it safe)
  std::string longName;     // UTF-8; empty when it has none
  std::uint8_t attr = 0;
  std::uint16_t isDirectory = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t size = 0;
  std::uint16_t nodeIndex = 0;  // position in the current node array (directories hold at most 65,536 entries)
  std::uint16_t selected = 0;
};

// What a list entry holds: everything, or no names but the raw 8.3 bytes
// (for walks that only count).
enum class ListDetail { Full, Bare };

// Negative when a goes first: directories first, then by the key (names
// and types without regard to case).
int CompareItems(const ListEntry& a, const ListEntry& b, char key);

}  // namespace kvx
