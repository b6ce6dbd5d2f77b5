#include "image/FatVolume.h"

namespace kvx {

void FatVolume::Init() {
  bpbParsed = false;
  fatLoaded = false;
  treeCached = false;
  treeBuilt = false;
  fat.clear();
  currentNodes = nullptr;
  rootNodes.reset();
  imageSize = 0;
  diskClusters = fatBytes = fatStart = fatCount = 0;
  clusterBytes = rootEntries = dataClusters = dataStart = rootStart = 0;
}

void FatVolume::Clear() {
  fat.clear();
  fat.shrink_to_fit();
  currentNodes = nullptr;
  rootNodes.reset();
  damagedSectors.clear();
  FatVolume::Init();
}

}  // namespace kvx
