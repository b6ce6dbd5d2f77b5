// Reading the parameter block of an image into its layout fields.

#include "image/FatVolume.h"

#include "image/Dos1xDisks.h"
#include "shell/TextIds.h"

namespace kvx {

int BootLayoutProblem(const std::uint8_t* head, BootLayout* out) {
  using namespace boot;
  const std::uint32_t bytesPerSector = Get16(head, kBytesPerSector);
  const std::uint32_t perCluster = head[kSectorsPerCluster];
  const std::uint32_t reserved = Get16(head, kReservedSectors);
  const std::uint32_t fats = head[kFatCount];
  const std::uint32_t perFat = Get16(head, kSectorsPerFat);
  const std::uint32_t total = TotalSectors(head);
  // A zero here would divide by zero or leave no table.
  if (bytesPerSector == 0 || perCluster == 0 || reserved == 0 || fats == 0 || perFat == 0 || total == 0)
    return kTxtZeroParameter;
  // Images live in memory addressed with 32 bits.
  const std::uint64_t volumeBytes = std::uint64_t{bytesPerSector} * total;
  if (volumeBytes > 0xFFFFFFFFu) return kTxtTooManyClusters;

  // The system area is laid out in 512-byte units whatever the sector size.
  BootLayout l;
  l.fatStart = reserved * kSectorBytes;
  l.fatBytes = perFat * kSectorBytes;
  l.fatCount = fats;
  const std::uint64_t rootStart = std::uint64_t{l.fatBytes} * fats + l.fatStart;
  l.rootEntries = Get16(head, kRootEntries);
  const std::uint64_t dataStart = l.rootEntries * std::uint64_t{32} + rootStart;
  l.clusterBytes = perCluster * bytesPerSector;
  l.diskClusters = total / perCluster;
  // Tables or a root directory that do not fit the declared image.
  if (dataStart >= volumeBytes) return kTxtSystemAreaTooLarge;
  l.rootStart = static_cast<std::uint32_t>(rootStart);
  l.dataStart = static_cast<std::uint32_t>(dataStart);
  // The clusters that fit whole between the data area's start and the end.
  l.dataClusters = static_cast<std::uint32_t>((volumeBytes - dataStart) / l.clusterBytes);
  if (l.dataClusters == 0) return kTxtSystemAreaTooLarge;
  // Cluster numbers must stay below the end-of-chain marks.
  if (l.dataClusters + 2 > kFatChainEnd) return kTxtTooManyClusters;
  if (out) *out = l;
  return 0;
}

bool FatVolume::ParseBootSector() {
  if (bpbParsed) return true;
  if (!ReadBytes(0, boot::kHeadBytes, bootHead.data())) return false;
  // DOS 1.x disks have no parameter block: the media byte gives one.
  if (!HasValidParameterBlock(bootHead.data())) {
    std::uint8_t fatStart[3];
    if (ReadBytes(boot::kSectorBytes, sizeof fatStart, fatStart)) ApplyDos1xLayout(bootHead.data(), fatStart, imageSize);
  }
  BootLayout l;
  if (BootLayoutProblem(bootHead.data(), &l) != 0) return false;
  fatStart = l.fatStart;
  fatBytes = l.fatBytes;
  diskClusters = l.diskClusters;
  clusterBytes = l.clusterBytes;
  fatCount = l.fatCount;
  rootStart = l.rootStart;
  rootEntries = l.rootEntries;
  dataStart = l.dataStart;
  dataClusters = l.dataClusters;
  bpbParsed = true;
  return true;
}

std::uint32_t FatVolume::ClusterSize() { return ParseBootSector() ? clusterBytes : 0; }

std::uint32_t FatVolume::TotalBytes() { return ParseBootSector() ? diskClusters * clusterBytes : 0; }

std::uint32_t FatVolume::DeclaredImageBytes() const { return boot::DeclaredBytes(bootHead.data()); }

}  // namespace kvx
