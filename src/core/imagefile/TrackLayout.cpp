#include "imagefile/TrackLayout.h"

#include "image/ImageStore.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace kvx {

std::string TrackName(std::uint32_t cylinder, std::uint32_t head) {
  return "cylinder " + std::to_string(cylinder) + " head " + std::to_string(head);
}

namespace {

// Of several records of one sector, the one with good data wins, then one
// with a data error, then the first.
int Quality(const RecordedSector& s) { return s.data.empty() ? 0 : s.dataError ? 1 : 2; }

}  // namespace

std::string LayOutTracks(const std::vector<RecordedTrack>& tracks, DecodedImage& image) {
  DiskGeometry g;
  std::uint32_t lowest = UINT32_MAX, highest = 0;
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  for (const RecordedTrack& t : tracks) {
    if (!seen.insert({t.cylinder, t.head}).second) return TrackName(t.cylinder, t.head) + " is recorded twice";
    g.cylinders = std::max(g.cylinders, t.cylinder + 1);
    g.heads = std::max(g.heads, t.head + 1);
    for (const RecordedSector& s : t.sectors) {
      if (g.sectorBytes != 0 && s.bytes != g.sectorBytes)
        return TrackName(t.cylinder, t.head) + ": sector " + std::to_string(s.number) + " has " +
               std::to_string(s.bytes) + " bytes where the others have " + std::to_string(g.sectorBytes);
      g.sectorBytes = s.bytes;
      lowest = std::min(lowest, s.number);
      highest = std::max(highest, s.number);
    }
  }
  if (g.sectorBytes == 0) return "the file records no sectors";
  g.firstSector = lowest;
  g.sectorsPerTrack = highest - lowest + 1;
  if (g.TotalBytes() > kMaxImageFileBytes)
    return std::to_string(g.cylinders) + " cylinders, " + std::to_string(g.heads) + " heads and " +
           std::to_string(g.sectorsPerTrack) + " sectors of " + std::to_string(g.sectorBytes) +
           " bytes are more than a floppy holds";

  image.facts.geometry = g;
  image.raw.assign(static_cast<std::size_t>(g.TotalBytes()), ImageStore::kFiller);
  image.facts.damage.clear();
  // The best record of each sector, by track.
  std::vector<const RecordedSector*> best(static_cast<std::size_t>(g.cylinders) * g.heads * g.sectorsPerTrack);
  for (const RecordedTrack& t : tracks) {
    const std::size_t track = std::size_t{t.cylinder} * g.heads + t.head;
    for (const RecordedSector& s : t.sectors) {
      const RecordedSector*& slot = best[track * g.sectorsPerTrack + (s.number - lowest)];
      if (!slot || Quality(s) > Quality(*slot)) slot = &s;
    }
  }
  for (std::uint32_t c = 0; c < g.cylinders; ++c) {
    for (std::uint32_t h = 0; h < g.heads; ++h) {
      const std::size_t track = std::size_t{c} * g.heads + h;
      for (std::uint32_t k = 0; k < g.sectorsPerTrack; ++k) {
        const RecordedSector* s = best[track * g.sectorsPerTrack + k];
        const std::uint32_t number = lowest + k;
        if (s && s->skipped && s->data.empty()) continue;
        if (!s || s->data.empty()) {
          image.facts.damage.push_back({c, h, number, SectorFault::Missing});
        } else if (s->dataError) {
          image.facts.damage.push_back({c, h, number, SectorFault::DataError});
        } else {
          std::memcpy(image.raw.data() + (track * g.sectorsPerTrack + k) * g.sectorBytes, s->data.data(),
                      std::min<std::size_t>(s->data.size(), g.sectorBytes));
        }
      }
    }
  }
  return "";
}

}  // namespace kvx
