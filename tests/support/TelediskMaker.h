#pragma once
// Writes Teledisk (.TD0) files with any of the three sector encodings and,
// for advanced compression, an LZSS-Huffman packer of its own, so tests can
// make what dsktrans does not write.

#include <cstdint>
#include <string>
#include <vector>

namespace kvx::test {

struct Td0Sector {
  std::uint8_t cylinder = 0, head = 0, number = 1, sizeCode = 2, flags = 0;
  std::uint8_t encoding = 0;  // 0 raw, 1 repeated pairs, 2 runs (raw when they would be longer)
  std::vector<std::uint8_t> data;  // empty when the flags say no data follows
  bool wrongCrc = false;  // store a check byte that does not match
};

struct Td0Track {
  std::uint8_t cylinder = 0, head = 0;
  std::vector<Td0Sector> sectors;
};

struct Td0Options {
  bool advanced = false;
  unsigned farthestMatch = 4096;  // how far back the packer looks
  std::string comment;  // lines separated by '\n'; empty: no comment block
  std::uint8_t sides = 2;
};

std::vector<std::uint8_t> MakeTeledisk(const Td0Options& options, const std::vector<Td0Track>& tracks);

// The tracks of a raw image of 512-byte sectors: a sector of one repeated
// pair as repeated pairs, the others raw and as runs in turn (as Teledisk
// and dsktrans write them).
std::vector<Td0Track> Td0TracksOf(const std::vector<std::uint8_t>& raw, unsigned heads, unsigned sectorsPerTrack);

// Packs bytes as Teledisk's advanced compression does (greedy matches no
// farther back than farthestMatch).
std::vector<std::uint8_t> PackLzssHuffman(const std::vector<std::uint8_t>& bytes, unsigned farthestMatch = 4096);

}  // namespace kvx::test
