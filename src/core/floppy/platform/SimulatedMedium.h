#pragma once
// A virtual floppy disk: per track the sector numbers as formatted and the
// sector bytes, and a write-protect tab. Stored in a file of our own:
//   0   "KVXFLOPY"
//   8   version (16-bit, 1)
//   10  flags (bit 0: write-protected)
//   11  cylinders (tracks per head)
//   12  serial number (32-bit), new for every medium
//   64  track table: cylinders x 2 entries of 40 bytes, cylinder by cylinder,
//       head 0 first: sectors formatted (0: unformatted), size code, 2 spare,
//       the sector numbers in their order on the track (36 bytes)
//   then the sectors of every formatted track, 512 bytes each, in that order.
// Numbers are little-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

class SimulatedMedium {
public:
  static constexpr std::uint8_t kMaxCylinders = 84;
  static constexpr std::uint8_t kHeads = 2;
  static constexpr std::uint8_t kMaxSectors = 36;
  static constexpr std::uint32_t kSectorBytes = 512;

  struct Track {
    std::uint8_t sizeCode = 2;
    std::vector<std::uint8_t> ids;   // sector numbers in physical order; empty: unformatted
    std::vector<std::uint8_t> data;  // 512 bytes per entry of ids
    bool formatted() const { return !ids.empty(); }
    // Position of sector r on the track, -1 when it has none.
    int Find(std::uint8_t r) const;
  };

  // A blank medium: nothing formatted.
  explicit SimulatedMedium(std::uint8_t cylinders = kMaxCylinders);

  std::uint8_t cylinders() const { return cylinders_; }
  Track& track(std::uint8_t cylinder, std::uint8_t head) { return tracks_[cylinder * kHeads + head]; }
  const Track& track(std::uint8_t cylinder, std::uint8_t head) const { return tracks_[cylinder * kHeads + head]; }

  // Lays out a track with these sector numbers (and size code 2), every byte 0xF6.
  void FormatTrack(std::uint8_t cylinder, std::uint8_t head, const std::vector<std::uint8_t>& ids,
                   std::uint8_t sizeCode = 2);
  // Formats every track of a format row in order 1..n and writes an empty
  // file system on it.
  bool FormatAs(std::size_t row);
  // The sectors in the order of an image (cylinder, head, sector 1..n), for
  // tracks formatted 1..n; false if a track of the geometry lacks a sector.
  bool ReadAll(std::uint8_t cylinders, std::uint8_t heads, std::uint8_t sectors,
               std::vector<std::uint8_t>& out) const;

  bool writeProtected = false;
  std::uint32_t serial = 0;

  // False with a reason in `error`.
  bool Load(const std::string& path, std::string& error);
  bool Save(const std::string& path, std::string& error) const;

private:
  std::uint8_t cylinders_;
  std::vector<Track> tracks_;
};

// A fresh serial number.
std::uint32_t NewMediumSerial();

}  // namespace kvx
