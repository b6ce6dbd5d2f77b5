#pragma once
// A virtual floppy disk: per track the sector numbers as formatted and the
// sector bytes, a write-protect tab, and the faults a damaged disk shows.
// Stored in a file of our own:
//   0   "KVXFLOPY"
//   8   version (16-bit): 1, or 2 when a fault table follows the sectors
//   10  flags: bit 0 write-protected, bit 1 taken out of the drive,
//       bit 2 the drive's next access reports a disk change
//   11  cylinders (tracks per head)
//   12  serial number (32-bit), new for every medium
//   64  track table: cylinders x 2 entries of 40 bytes, cylinder by cylinder,
//       head 0 first: sectors formatted (0: unformatted), size code, 2 spare,
//       the sector numbers in their order on the track (36 bytes)
//   then the sectors of every formatted track, 512 bytes each, in that order;
//   version 2: fault count (16-bit), then 8 bytes per fault: cylinder, head,
//       sector (0: the whole track), kind (1 CRC error, 2 sector not found,
//       3 disk change, 4 no address mark), accesses left (32-bit, -1 for ever).
// Numbers are little-endian.

#include "floppy/platform/FloppyDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

class FatVolume;

class SimulatedMedium {
public:
  static constexpr std::uint8_t kMaxCylinders = 84;
  static constexpr std::uint8_t kHeads = 2;

  struct Track {
    std::uint8_t sizeCode = kSizeCode512;
    std::vector<std::uint8_t> ids;   // sector numbers in physical order; empty: unformatted
    std::vector<std::uint8_t> data;  // 512 bytes per entry of ids
    bool formatted() const { return !ids.empty(); }
    // Position of sector r on the track, -1 when it has none.
    int Find(std::uint8_t r) const;
  };

  // A sector (0: any sector of the track) that fails with `status`.
  struct Fault {
    TrackAddress track;
    std::uint8_t sector = 0;
    DeviceStatus status = DeviceStatus::CrcError;
    int times = -1;  // accesses left; -1 for ever
    bool operator==(const Fault&) const = default;
  };

  // A blank medium: nothing formatted.
  explicit SimulatedMedium(std::uint8_t cylinders = kMaxCylinders);

  std::uint8_t cylinders() const { return cylinders_; }
  Track& track(TrackAddress t) { return tracks_[t.cylinder * kHeads + t.head]; }
  const Track& track(TrackAddress t) const { return tracks_[t.cylinder * kHeads + t.head]; }

  // Lays out a track with these sector numbers, every byte the filler.
  void FormatTrack(TrackAddress t, const std::vector<std::uint8_t>& ids, std::uint8_t sizeCode = kSizeCode512);
  // Formats every track of a format row in order 1..n and writes an empty
  // file system on it.
  bool FormatAs(std::size_t row);
  // Formats the tracks of a geometry in order 1..n and writes the image's
  // sectors on them (bytes beyond the image read as the image's filler);
  // false when the geometry does not fit the medium.
  bool Hold(FatVolume& image, std::uint32_t cylinders, std::uint32_t heads, std::uint32_t sectors);
  // The sectors in the order of an image (cylinder, head, sector 1..n), for
  // tracks formatted 1..n; false if a track of the geometry lacks a sector.
  bool ReadAll(std::uint8_t cylinders, std::uint8_t heads, std::uint8_t sectors,
               std::vector<std::uint8_t>& out) const;

  // The status of the first fault that matches an access to sector r of the
  // track (r = 0: the track as a whole), counting the access (`counted`
  // tells whether that changed the medium); Ok when none.
  DeviceStatus TakeFault(TrackAddress t, std::uint8_t r, bool& counted);
  // The faults that can be kept in a file.
  static bool Storable(DeviceStatus status);

  bool writeProtected = false;
  bool ejected = false;
  bool changeLine = false;
  std::uint32_t serial = 0;
  std::vector<Fault> faults;

  // False with a reason in `error`.
  bool Load(const std::string& path, std::string& error);
  // 0, or the errno of the failure. Without `durable` the flush to the disk
  // is left to the system.
  int Save(const std::string& path, bool durable = true) const;
  // Writes one track into the file in place, the file holding this medium
  // as it was before the track changed (with as many sectors). 0 or errno.
  int SaveTrack(const std::string& path, TrackAddress t) const;

private:
  // The track's entry in the file's track table.
  void PutEntry(const Track& t, std::uint8_t* entry) const;

  std::uint8_t cylinders_;
  std::vector<Track> tracks_;
};

// A fresh serial number.
std::uint32_t NewMediumSerial();

}  // namespace kvx
