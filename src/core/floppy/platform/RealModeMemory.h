#pragma once
// The machine state the drive services share on this host: memory blocks
// with a real-mode segment (the transfer and table blocks of the drive layer)
// and interrupt vector 1Eh, which points at the diskette parameter table in
// force.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace kvx {

struct RealAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  bool operator==(const RealAddress&) const = default;
};

// A block of conventional memory: its real-mode segment and its bytes.
struct ConventionalBlock {
  std::uint16_t segment = 0;
  std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

// The 11-byte diskette parameter table.
using Ddpt = std::array<std::uint8_t, 11>;

class RealModeMemory {
public:
  // Where vector 1Eh points at start: the BIOS's own table in ROM.
  static constexpr RealAddress kBiosTable{0xF000, 0xEFC7};
  // Conventional memory the blocks may take (640 KB less what DOS holds).
  static constexpr std::uint32_t kCapacity = 560 * 1024;

  bool Allocate(std::uint32_t size, ConventionalBlock& block);
  void Free(std::uint16_t segment);
  std::uint8_t* Find(std::uint16_t segment) const;

  RealAddress vector1E = kBiosTable;
  // The table vector 1Eh points at when it is one of ours; none for the BIOS's.
  std::optional<Ddpt> TableInForce() const;

  std::size_t blocksInUse() const { return blocks_.size(); }
  // Tests: the next n allocations fail.
  int failAllocations = 0;

private:
  struct Held {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t size;
  };
  std::map<std::uint16_t, Held> blocks_;
  std::uint32_t used_ = 0;
  std::uint16_t nextSegment_ = 0x1000;
};

}  // namespace kvx
