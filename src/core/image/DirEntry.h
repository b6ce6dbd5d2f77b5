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

struct DirNode;
using NodeArray = std::vector<DirNode>;

// One live entry of a directory. For a subdirectory, `children` is its node
// array; in a subdirectory's own array the "." node links to that array and
// the ".." node to the parent's (the root's for a first-level directory).
struct DirNode {
  std::array<std::uint8_t, 8> name{};
  std::array<std::uint8_t, 3> ext{};
  std::uint8_t attr = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint16_t cluster = 0;
  std::uint32_t size = 0;
  std::unique_ptr<NodeArray> owned;  // a real subdirectory's nodes
  NodeArray* children = nullptr;     // owned, this array ("."), or the parent's ("..")

  std::uint32_t childCount() const { return children ? static_cast<std::uint32_t>(children->size()) : 0; }
  bool IsDirectory() const { return (attr & attr::kDirectory) != 0; }
  bool IsDot() const;     // "."
  bool IsDotDot() const;  // ".."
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
  std::string displayName;  // OEM bytes, lower case
  std::uint8_t attr = 0;
  std::uint16_t isDirectory = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t size = 0;
  std::uint16_t nodeIndex = 0;  // position in the current node array
  std::uint16_t selected = 0;
};

// Negative when a goes first: directories first, then by the key.
int CompareItems(const ListEntry& a, const ListEntry& b, char key);

}  // namespace kvx
