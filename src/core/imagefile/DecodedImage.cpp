#include "imagefile/DecodedImage.h"

#include <algorithm>
#include <tuple>

namespace kvx {

std::string ContainerName(ImageContainer container) {
  switch (container) {
    case ImageContainer::ImageDisk: return "ImageDisk";
    case ImageContainer::Teledisk: return "Teledisk";
    case ImageContainer::TelediskAdvanced: return "Teledisk (advanced compression)";
    case ImageContainer::Gzip: return "gzip";
    case ImageContainer::Zip: return "zip";
  }
  return "?";
}

std::string DescribeContainers(const std::vector<ImageContainer>& containers) {
  std::string text;
  for (auto c = containers.rbegin(); c != containers.rend(); ++c)
    text += (text.empty() ? "" : " inside ") + ContainerName(*c);
  return text;
}

namespace {

// "sector 5" or "sectors 4-6"
std::string SectorRun(std::uint32_t first, std::uint32_t last) {
  if (first == last) return "sector " + std::to_string(first);
  return "sectors " + std::to_string(first) + "-" + std::to_string(last);
}

const char* FaultText(SectorFault fault) { return fault == SectorFault::Missing ? "missing" : "data error"; }

}  // namespace

std::vector<std::string> DamageReport(const std::vector<DamagedSector>& damage) {
  std::vector<DamagedSector> sorted = damage;
  std::sort(sorted.begin(), sorted.end(), [](const DamagedSector& a, const DamagedSector& b) {
    return std::tie(a.cylinder, a.head, a.sector) < std::tie(b.cylinder, b.head, b.sector);
  });
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < sorted.size()) {
    const DamagedSector& track = sorted[i];
    std::string line = "cylinder " + std::to_string(track.cylinder) + " head " + std::to_string(track.head) + ": ";
    bool firstRun = true;
    while (i < sorted.size() && sorted[i].cylinder == track.cylinder && sorted[i].head == track.head) {
      // A run of consecutive sectors with the same fault.
      std::size_t j = i;
      while (j + 1 < sorted.size() && sorted[j + 1].cylinder == track.cylinder &&
             sorted[j + 1].head == track.head && sorted[j + 1].sector == sorted[j].sector + 1 &&
             sorted[j + 1].fault == sorted[i].fault)
        ++j;
      line += (firstRun ? "" : ", ") + SectorRun(sorted[i].sector, sorted[j].sector) + " " + FaultText(sorted[i].fault);
      firstRun = false;
      i = j + 1;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace kvx
