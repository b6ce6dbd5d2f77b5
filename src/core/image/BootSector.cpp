// Reading the parameter block of an image into its layout fields.

#include "image/FatVolume.h"

#include "image/Dos1xDisks.h"

namespace kvx {

bool FatVolume::ParseBootSector() {
  using namespace boot;
  if (bpbParsed) return true;
  if (!ReadBytes(0, kHeadBytes, bootHead.data())) return false;
  // DOS 1.x disks have no parameter block: the media byte gives one.
  if (!HasValidParameterBlock(bootHead.data())) {
    const std::uint32_t bytes = imageSize;
    std::uint8_t fatStart[3];
    if (ReadBytes(kSectorBytes, sizeof fatStart, fatStart)) ApplyDos1xLayout(bootHead.data(), fatStart, bytes);
  }
  const std::uint8_t* b = bootHead.data();
  const std::uint32_t bytesPerSector = Get16(b, kBytesPerSector);
  const std::uint32_t perCluster = b[kSectorsPerCluster];
  const std::uint32_t reserved = Get16(b, kReservedSectors);
  const std::uint32_t fats = b[kFatCount];
  const std::uint32_t perFat = Get16(b, kSectorsPerFat);
  const std::uint32_t total = Get16(b, kTotalSectors16);
  // A zero here would divide by zero or leave no table; such a block is
  // damaged (or holds its size only in the 32-bit field, which floppies never do).
  if (bytesPerSector == 0 || perCluster == 0 || reserved == 0 || fats == 0 || perFat == 0 || total == 0)
    return false;

  // The system area is laid out in 512-byte units whatever the sector size.
  const std::uint32_t newFatStart = reserved * kSectorBytes;
  const std::uint32_t newFatBytes = perFat * kSectorBytes;
  const std::uint32_t newRootStart = newFatBytes * fats + newFatStart;
  const std::uint32_t newRootEntries = Get16(b, kRootEntries);
  const std::uint32_t newDataStart = newRootEntries * 32 + newRootStart;
  const std::uint32_t newClusterBytes = perCluster * bytesPerSector;
  const std::uint32_t newDiskClusters = total / perCluster;
  const std::uint32_t systemClusters = newDataStart / newClusterBytes;
  // Tables or a root directory that do not fit the declared image.
  if (newDataStart >= bytesPerSector * total || systemClusters >= newDiskClusters) return false;
  // Cluster numbers must stay below the end-of-chain marks.
  if (newDiskClusters - systemClusters + 2 > kFatChainEnd) return false;

  fatStart = newFatStart;
  fatBytes = newFatBytes;
  diskClusters = newDiskClusters;
  clusterBytes = newClusterBytes;
  fatCount = fats;
  rootStart = newRootStart;
  rootEntries = newRootEntries;
  dataStart = newDataStart;
  dataClusters = newDiskClusters - systemClusters;
  bpbParsed = true;
  return true;
}

std::uint32_t FatVolume::ClusterSize() { return ParseBootSector() ? clusterBytes : 0; }

std::uint32_t FatVolume::TotalBytes() { return ParseBootSector() ? diskClusters * clusterBytes : 0; }

std::uint32_t FatVolume::DeclaredImageBytes() const {
  return std::uint32_t{boot::Get16(bootHead.data(), boot::kBytesPerSector)} *
         boot::Get16(bootHead.data(), boot::kTotalSectors16);
}

}  // namespace kvx
