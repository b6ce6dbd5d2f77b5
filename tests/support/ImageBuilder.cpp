#include "support/ImageBuilder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kvx::test {

std::vector<std::uint8_t> RawEntry(const std::string& name, std::uint8_t attr, std::uint16_t cluster,
                                   std::uint32_t size, std::uint16_t date, std::uint16_t time) {
  std::vector<std::uint8_t> e(32, 0);
  std::memset(e.data(), ' ', 11);
  if (name.size() == 11 && name.find('.') == std::string::npos) {
    std::memcpy(e.data(), name.data(), 11);
  } else if (name == "." || name == "..") {
    std::memcpy(e.data(), name.data(), name.size());
  } else {
    const std::size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    std::memcpy(e.data(), base.data(), std::min<std::size_t>(base.size(), 8));
    if (dot != std::string::npos) {
      const std::string ext = name.substr(dot + 1);
      std::memcpy(e.data() + 8, ext.data(), std::min<std::size_t>(ext.size(), 3));
    }
  }
  e[11] = attr;
  boot::Put16(e.data(), 0x16, time);
  boot::Put16(e.data(), 0x18, date);
  boot::Put16(e.data(), 0x1A, cluster);
  boot::Put32(e.data(), 0x1C, size);
  return e;
}

std::vector<std::uint8_t> ImageBytes(FatVolume& image, std::uint32_t at, std::uint32_t n) {
  std::vector<std::uint8_t> out(n);
  image.ReadBytes(at, n, out.data());
  return out;
}

std::vector<ListEntry> ListInDiskOrder(FatVolume& image) {
  std::vector<ListEntry> items;
  image.FillListEntries(kSortDiskOrder, items);
  return items;
}

std::uint32_t ImageBuilder::SlotOffset(std::uint16_t dirCluster) {
  std::vector<std::uint32_t> places;
  image_.ParseBootSector();
  if (dirCluster == 0) {
    for (std::uint32_t i = 0; i < image_.rootEntries; ++i) places.push_back(image_.rootStart + i * 32);
  } else {
    std::vector<std::uint16_t> chain;
    if (!image_.ChainClusters(dirCluster, chain)) throw std::runtime_error("bad directory chain");
    for (std::uint16_t c : chain)
      for (std::uint32_t i = 0; i < image_.clusterBytes / 32; ++i) places.push_back(image_.ClusterOffset(c) + i * 32);
  }
  for (std::uint32_t at : places) {
    std::uint8_t first = 0;
    image_.ReadBytes(at, 1, &first);
    if (first == 0x00) return at;
  }
  throw std::runtime_error("directory full");
}

void ImageBuilder::AddRaw(std::uint16_t dirCluster, const std::vector<std::uint8_t>& entry) {
  image_.WriteBytes(SlotOffset(dirCluster), 32, entry.data());
  Refresh();
}

std::uint16_t ImageBuilder::AllocateChain(std::uint32_t n) {
  std::uint16_t first = 0, prev = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint16_t c = image_.FirstFreeCluster();
    if (c == 0) throw std::runtime_error("image full");
    image_.SetFatEntry(c, kFatEndMark);
    if (prev) image_.SetFatEntry(prev, c);
    else first = c;
    prev = c;
  }
  image_.WriteFat();
  return first;
}

std::uint16_t ImageBuilder::AddFile(std::uint16_t dirCluster, const std::string& name, const std::string& content,
                                    std::uint8_t attr, std::uint16_t date, std::uint16_t time) {
  std::uint16_t first = 0;
  image_.ParseBootSector();
  if (!content.empty()) {
    first = AllocateChain(image_.ClustersFor(static_cast<std::uint32_t>(content.size())));
    image_.WriteChain(first, static_cast<std::uint32_t>(content.size()),
                      reinterpret_cast<const std::uint8_t*>(content.data()));
  }
  AddRaw(dirCluster, RawEntry(name, attr, first, static_cast<std::uint32_t>(content.size()), date, time));
  return first;
}

std::uint16_t ImageBuilder::AddDirectory(std::uint16_t dirCluster, const std::string& name, std::uint32_t clusters) {
  const std::uint16_t first = AllocateChain(clusters);
  std::vector<std::uint8_t> zeros(image_.clusterBytes, 0);
  std::vector<std::uint16_t> chain;
  image_.ChainClusters(first, chain);
  for (std::uint16_t c : chain) image_.WriteCluster(c, zeros.data(), image_.clusterBytes, false);
  const std::uint16_t date = 0x5A21, time = 0x6000;
  image_.WriteBytes(image_.ClusterOffset(first), 32, RawEntry(".", 0x10, first, 0, date, time).data());
  image_.WriteBytes(image_.ClusterOffset(first) + 32, 32, RawEntry("..", 0x10, dirCluster, 0, date, time).data());
  AddRaw(dirCluster, RawEntry(name, 0x10, first, 0, date, time));
  return first;
}

void ImageBuilder::Refresh() {
  image_.treeCached = false;
  image_.treeBuilt = false;
  image_.rootNodes.reset();
  image_.currentNodes = nullptr;
}

}  // namespace kvx::test
