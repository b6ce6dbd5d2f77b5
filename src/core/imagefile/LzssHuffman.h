#pragma once
// LZSS with adaptive Huffman coding (Okumura's LZHUF), as Teledisk's
// "advanced compression" packs everything after the image header: a 4096-byte
// window preset to spaces, matches of 3 to 60 bytes, byte and length symbols
// coded by one adaptive tree, the upper 6 bits of a match position by a
// fixed code and the lower 6 bits as they are. Bits go most significant first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvx::lzhuf {

inline constexpr unsigned kWindow = 4096;
inline constexpr unsigned kLongestMatch = 60;
inline constexpr unsigned kShortestMatch = 3;
inline constexpr std::uint8_t kWindowFiller = ' ';
inline constexpr unsigned kFirstLengthSymbol = 256;  // symbol 256 + n: a match of n + 3 bytes
inline constexpr unsigned kSymbols = kFirstLengthSymbol + kLongestMatch - kShortestMatch + 1;  // 314
inline constexpr unsigned kNodes = 2 * kSymbols - 1;
inline constexpr unsigned kRoot = kNodes - 1;
inline constexpr unsigned kLowPositionBits = 6;

// The adaptive code tree. Node n's children are Child(n) and Child(n) + 1;
// a child of kNodes or more is the leaf of symbol child - kNodes.
class AdaptiveTree {
public:
  AdaptiveTree();
  // Counts one more use of the symbol and reorders the tree.
  void Update(unsigned symbol);
  unsigned Child(unsigned node) const { return child_[node]; }
  // The node above a node, or above a leaf (symbol + kNodes); 0 above the root.
  unsigned Parent(unsigned nodeOrLeaf) const { return parent_[nodeOrLeaf]; }

private:
  void Rebuild();
  std::array<std::uint16_t, kNodes + 1> frequency_{};  // the last entry stops searches
  std::array<std::uint16_t, kNodes + kSymbols> parent_{};
  std::array<std::uint16_t, kNodes> child_{};
};

// The fixed code of the upper 6 bits of a match position: `length` bits,
// left-aligned in `bits`.
struct PositionCode {
  std::uint8_t bits = 0;
  std::uint8_t length = 0;
};
PositionCode UpperPositionCode(unsigned upper);

struct Unpacked {
  std::string error;  // empty: unpacked
  std::vector<std::uint8_t> bytes;
};
// Unpacks a whole stream (it has no end mark: it ends with its input). More
// than maxBytes of output is an error.
Unpacked Unpack(std::span<const std::uint8_t> packed, std::size_t maxBytes);

}  // namespace kvx::lzhuf
