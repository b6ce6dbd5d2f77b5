// The allocation table: cached as 16-bit entries, packed as 12 or 16 bits on
// disk; clusters and chains.

#include "image/FatVolume.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kvx {

namespace {
constexpr std::uint16_t kFat12High = 0x0FF0;  // 12-bit values above this are marks
}

std::vector<std::uint16_t> DecodeFat(const std::uint8_t* b, std::uint32_t bytes, bool fat12) {
  const std::uint32_t count = fat12 ? bytes * 2 / 3 : bytes / 2;
  std::vector<std::uint16_t> fat(count);
  if (fat12) {
    // Two entries in three bytes; marks 0xFF1..0xFFF are held as 0xFFF1..0xFFFF.
    auto held = [](unsigned v) { return static_cast<std::uint16_t>(v > kFat12High ? v | 0xF000 : v); };
    std::uint32_t i = 0;
    std::uint16_t* out = fat.data();
    for (const std::uint8_t* p = b; i + 1 < count; i += 2, p += 3) {
      const unsigned pair = p[0] | (p[1] << 8) | (p[2] << 16);
      out[i] = held(pair & 0xFFF);
      out[i + 1] = held(pair >> 12);
    }
    if (i < count) fat[i] = held(b[(i / 2) * 3] | ((b[(i / 2) * 3 + 1] & 0x0F) << 8));
  } else {
    for (std::uint32_t i = 0; i < count; ++i) fat[i] = boot::Get16(b, i * 2);
  }
  return fat;
}

std::vector<std::uint8_t> EncodeFat(const std::vector<std::uint16_t>& fat, std::uint32_t bytes, bool fat12) {
  std::vector<std::uint8_t> out(bytes, 0);
  std::uint8_t* b = out.data();
  const std::uint32_t count = static_cast<std::uint32_t>(fat.size());
  if (fat12) {
    // End marks 0xFFF1..0xFFFF go back to 12 bits; two entries fill three bytes.
    auto onDisk = [](std::uint16_t v) { return static_cast<std::uint16_t>(v > 0xF000 ? v + 0x1000 : v); };
    std::uint32_t i = 0;
    for (; i + 1 < count; i += 2) {
      const std::uint16_t even = onDisk(fat[i]), odd = onDisk(fat[i + 1]);
      std::uint8_t* p = b + (i / 2) * 3;
      p[0] = static_cast<std::uint8_t>(even);
      p[1] = static_cast<std::uint8_t>(((even >> 8) & 0x0F) | ((odd & 0x0F) << 4));
      p[2] = static_cast<std::uint8_t>(odd >> 4);
    }
    if (i < count) {
      const std::uint16_t last = onDisk(fat[i]);
      b[(i / 2) * 3] = static_cast<std::uint8_t>(last);
      b[(i / 2) * 3 + 1] = static_cast<std::uint8_t>((last >> 8) & 0x0F);
    }
  } else {
    for (std::uint32_t i = 0; i < count; ++i) boot::Put16(b, i * 2, fat[i]);
  }
  return out;
}

bool FatVolume::LoadFat() {
  if (fatLoaded) return true;
  if (!ParseBootSector()) return false;
  const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(fatBytes);
  const std::uint8_t* b = bytes.get();
  if (!ReadBytes(fatStart, fatBytes, bytes.get(), &b)) return false;
  fat = DecodeFat(b, fatBytes, IsFat12());
  fatLoaded = true;
  freeHint = 2;
  AdvanceFreeHint();
  return true;
}

bool FatVolume::WriteFat() {
  if (!fatLoaded) return false;
  const std::vector<std::uint8_t> bytes = EncodeFat(fat, fatBytes, IsFat12());
  for (std::uint32_t copy = 0; copy < fatCount; ++copy)
    if (!WriteBytes(fatStart + copy * fatBytes, fatBytes, bytes.data())) return false;
  return true;
}

std::uint16_t FatVolume::GetFatEntry(std::uint16_t cluster) {
  if (!LoadFat() || cluster >= fat.size()) return 0;
  return fat[cluster];
}

bool FatVolume::SetFatEntry(std::uint16_t cluster, std::uint16_t value) {
  if (!LoadFat() || cluster >= fat.size()) return false;
  fat[cluster] = value;
  if (cluster < freeHint && value == kFatFree) freeHint = cluster;
  else if (cluster == freeHint && value != kFatFree) AdvanceFreeHint();
  return true;
}

// Clusters past the end of a table too small for the volume are never handed out.
void FatVolume::AdvanceFreeHint() {
  const std::uint32_t limit = std::min<std::uint32_t>(dataClusters + 2, fatEntryCount());
  while (freeHint < limit && fat[freeHint] != kFatFree) ++freeHint;
}

std::uint16_t FatVolume::FirstFreeCluster() {
  if (!LoadFat()) return 0;
  const std::uint32_t limit = std::min<std::uint32_t>(dataClusters + 2, fatEntryCount());
  for (std::uint32_t c = freeHint; c < limit; ++c)
    if (fat[c] == kFatFree) return static_cast<std::uint16_t>(c);
  return 0;
}

std::uint32_t FatVolume::FreeClusterCount() {
  if (!LoadFat()) return 0;
  const std::uint32_t limit = std::min<std::uint32_t>(dataClusters + 2, fatEntryCount());
  std::uint32_t count = 0;
  for (std::uint32_t c = freeHint; c < limit; ++c)
    if (fat[c] == kFatFree) ++count;
  return count;
}

std::uint32_t FatVolume::FreeBytes() { return FreeClusterCount() * clusterBytes; }

std::uint32_t FatVolume::ClustersFor(std::uint32_t size) const {
  return clusterBytes ? static_cast<std::uint32_t>((std::uint64_t{size} + clusterBytes - 1) / clusterBytes) : 0;
}

bool FatVolume::ReadCluster(std::uint16_t n, std::uint8_t* destination, std::uint32_t length,
                            const std::uint8_t** direct) {
  if (!LoadFat() || !IsDataCluster(n)) return false;
  if (length == 0 || length > clusterBytes) length = clusterBytes;
  const std::uint32_t offset = ClusterOffset(n);
  if (std::uint64_t{offset} + length > imageSize) return false;
  return ReadBytes(offset, length, destination, direct);
}

bool FatVolume::WriteCluster(std::uint16_t n, const std::uint8_t* source, std::uint32_t length, bool pad) {
  if (!LoadFat() || !IsDataCluster(n)) return false;
  const std::uint32_t offset = ClusterOffset(n);
  if (std::uint64_t{offset} + clusterBytes > imageSize) return false;
  length = (length == 0 && !pad) ? clusterBytes : std::min(length, clusterBytes);
  if (pad && length < clusterBytes) {
    std::vector<std::uint8_t> whole(clusterBytes, 0);
    std::memcpy(whole.data(), source, length);
    return WriteBytes(offset, clusterBytes, whole.data());
  }
  return WriteBytes(offset, length, source);
}

bool FatVolume::ChainClusters(std::uint16_t first, std::vector<std::uint16_t>& clusters) {
  clusters.clear();
  // A chain starts in the data area; an end mark or free entry is no start.
  if (!LoadFat() || !IsDataCluster(first)) return false;
  for (std::uint16_t c = first; c < kFatChainEnd; c = GetFatEntry(c)) {
    // A chain longer than the volume has clusters loops.
    if (!IsDataCluster(c) || clusters.size() >= dataClusters) return false;
    clusters.push_back(c);
  }
  return true;
}

bool FatVolume::ReadChain(std::uint16_t first, std::uint32_t& length, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!LoadFat()) return false;
  if (length == 0) {
    std::vector<std::uint16_t> clusters;
    if (!ChainClusters(first, clusters)) return false;
    length = static_cast<std::uint32_t>(clusters.size()) * clusterBytes;
  }
  out.assign(length, 0);
  std::uint32_t pos = 0;
  std::uint16_t n = first;
  while (pos < length) {
    const std::uint32_t chunk = std::min(length - pos, clusterBytes);
    if (!ReadCluster(n, out.data() + pos, chunk)) {
      out.clear();
      return false;
    }
    pos += chunk;
    if (pos < length) n = GetFatEntry(n);
  }
  return true;
}

bool FatVolume::WriteChain(std::uint16_t first, std::uint32_t length, const std::uint8_t* source) {
  if (length == 0) return false;
  std::uint32_t pos = 0;
  std::uint16_t n = first;
  while (pos < length) {
    const std::uint32_t chunk = std::min(length - pos, clusterBytes);
    if (!WriteCluster(n, source + pos, chunk, false)) return false;
    pos += chunk;
    if (pos < length) n = GetFatEntry(n);
  }
  return true;
}

bool FatVolume::FreeChain(std::uint16_t first) {
  if (!LoadFat()) return false;
  // Freed entries read 0, so a looping chain stops where it meets itself.
  for (std::uint16_t n = first; IsDataCluster(n);) {
    const std::uint16_t next = GetFatEntry(n);
    SetFatEntry(n, kFatFree);
    n = next;
  }
  WriteFat();
  return true;
}

bool FatVolume::RangeInUse(std::uint32_t offset, std::uint32_t length) {
  if (offset < boot::kHeadBytes || !ParseBootSector() || offset < dataStart) return true;
  const std::uint32_t first = (offset - dataStart) / clusterBytes + 2;
  const std::uint32_t last =
      static_cast<std::uint32_t>((std::uint64_t{offset} + length - dataStart) / clusterBytes + 2);
  for (std::uint32_t c = first; c <= last && c <= 0xFFFF; ++c)
    if (GetFatEntry(static_cast<std::uint16_t>(c)) != kFatFree) return true;
  return false;
}

bool FatVolume::SystemAreaStored(std::uint32_t bytes) {
  return bytes >= boot::kHeadBytes && ParseBootSector() && bytes >= dataStart;
}

}  // namespace kvx
