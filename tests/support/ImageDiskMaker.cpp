#include "support/ImageDiskMaker.h"

#include <algorithm>

namespace kvx::test {

std::vector<std::uint8_t> MakeImageDisk(const std::string& comment, const std::vector<ImdTrack>& tracks) {
  const std::string header = "IMD 1.18: 01/02/2003 04:05:06\r\n" + comment;
  std::vector<std::uint8_t> out(header.begin(), header.end());
  out.push_back(0x1A);
  for (const ImdTrack& t : tracks) {
    std::uint8_t head = t.head;
    if (!t.cylinderMap.empty()) head |= 0x80;
    if (!t.headMap.empty()) head |= 0x40;
    out.insert(out.end(), {t.mode, t.cylinder, head, static_cast<std::uint8_t>(t.sectors.size()), t.sizeCode});
    for (const ImdSector& s : t.sectors) out.push_back(s.number);
    out.insert(out.end(), t.cylinderMap.begin(), t.cylinderMap.end());
    out.insert(out.end(), t.headMap.begin(), t.headMap.end());
    for (const ImdSector& s : t.sectors) {
      out.push_back(s.type);
      out.insert(out.end(), s.data.begin(), s.data.end());
    }
  }
  return out;
}

std::vector<ImdTrack> ImdTracksOf(const std::vector<std::uint8_t>& raw, unsigned heads, unsigned sectorsPerTrack) {
  std::vector<ImdTrack> tracks;
  const std::size_t trackBytes = std::size_t{512} * sectorsPerTrack;
  for (std::size_t t = 0; t * trackBytes < raw.size(); ++t) {
    ImdTrack track;
    track.cylinder = static_cast<std::uint8_t>(t / heads);
    track.head = static_cast<std::uint8_t>(t % heads);
    for (unsigned k = 0; k < sectorsPerTrack; ++k) {
      const auto first = raw.begin() + static_cast<std::ptrdiff_t>(t * trackBytes + k * 512);
      ImdSector s;
      s.number = static_cast<std::uint8_t>(k + 1);
      if (std::all_of(first, first + 512, [&](std::uint8_t b) { return b == *first; })) {
        s.type = 2;
        s.data = {*first};
      } else {
        s.data.assign(first, first + 512);
      }
      track.sectors.push_back(std::move(s));
    }
    tracks.push_back(std::move(track));
  }
  return tracks;
}

}  // namespace kvx::test
