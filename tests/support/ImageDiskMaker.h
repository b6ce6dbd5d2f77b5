#pragma once
// Writes ImageDisk (.IMD) files record by record, so tests can use every
// record type, sector numbering and map the format has.

#include <cstdint>
#include <string>
#include <vector>

namespace kvx::test {

struct ImdSector {
  std::uint8_t number = 1;
  std::uint8_t type = 1;  // 0 unavailable, 1-8 data records
  std::vector<std::uint8_t> data;  // the sector, or its one byte for compressed types
};

struct ImdTrack {
  std::uint8_t mode = 5;
  std::uint8_t cylinder = 0;
  std::uint8_t head = 0;
  std::uint8_t sizeCode = 2;
  std::vector<std::uint8_t> cylinderMap;  // written when not empty
  std::vector<std::uint8_t> headMap;
  std::vector<ImdSector> sectors;
};

std::vector<std::uint8_t> MakeImageDisk(const std::string& comment, const std::vector<ImdTrack>& tracks);

// The tracks of a raw image of 512-byte sectors, in the order the raw image
// holds them; sectors numbered from 1, each normal (type 1), or compressed
// (type 2) when its bytes are all alike.
std::vector<ImdTrack> ImdTracksOf(const std::vector<std::uint8_t>& raw, unsigned heads, unsigned sectorsPerTrack);

}  // namespace kvx::test
