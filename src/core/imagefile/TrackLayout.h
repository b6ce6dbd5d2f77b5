#pragma once
// The tracks of a track-by-track image file (ImageDisk, Teledisk) laid out
// as a raw image: cylinder by cylinder, head by head, sectors by number.

#include "imagefile/DecodedImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

// Track numbers are one byte and heads 0 or 1: a file describing more
// tracks than this records some twice.
inline constexpr std::size_t kMaxRecordedTracks = 256 * 2;

struct RecordedSector {
  std::uint32_t number = 0;  // from its ID field
  std::uint32_t bytes = 0;   // its size
  std::vector<std::uint8_t> data;  // empty: no data recorded
  bool dataError = false;  // read with a data error
  bool skipped = false;    // left out on purpose (unallocated), not damage
};

struct RecordedTrack {
  std::uint32_t cylinder = 0;
  std::uint32_t head = 0;
  std::vector<RecordedSector> sectors;
};

// Fills image.raw, image.facts.geometry and image.facts.damage. Sectors without data or
// with a data error read as the filler byte and are reported, as are sectors
// of tracks the file does not hold. Returns why not (empty: done): a track
// recorded twice, sectors of different sizes, nothing recorded, or more than
// a floppy holds.
std::string LayOutTracks(const std::vector<RecordedTrack>& tracks, DecodedImage& image);

// "cylinder 3 head 1"
std::string TrackName(std::uint32_t cylinder, std::uint32_t head);

}  // namespace kvx
