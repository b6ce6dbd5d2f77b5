#include "image/NewImage.h"

#include "image/BootProgram.h"
#include "image/BootSectorLayout.h"
#include "image/FatVolume.h"
#include "image/FormatTable.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace kvx {

bool BuildBootSector(std::size_t row, std::uint8_t* sector) {
  using namespace boot;
  std::memset(sector, 0, kSectorBytes);
  std::memcpy(sector + kOemName, "KAVORNIX", 8);
  BuildParameterBlock(row, sector);
  // Two draws of 0..32767 from a generator seeded with the time now; the
  // clock's full resolution keeps images made in one second apart.
  std::minstd_rand random(static_cast<std::uint32_t>(
      std::chrono::system_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<std::uint16_t> draw(0, 0x7FFF);
  sector[kExtendedSignature] = kExtendedSignatureValue;
  const std::uint16_t r1 = draw(random);
  const std::uint16_t r2 = draw(random);
  Put16(sector, kSerialNumber, r2);
  Put16(sector, kSerialNumber + 2, r1);
  // The boot sector's own label field says "no label" the way DOS writes it;
  // blanks there make file system checkers complain.
  std::memcpy(sector + kVolumeLabel, "NO NAME    ", 11);
  std::memcpy(sector + kFileSystemType, "FAT12   ", 8);
  const std::uint8_t jump[3] = {0xEB, 0x3C, 0x90};
  std::memcpy(sector + kJump, jump, 3);
  sector[kSignature] = 0x55;
  sector[kSignature + 1] = 0xAA;
  std::memcpy(sector + kBootProgramOffset, kBootProgram.data(), kBootProgram.size());
  return true;
}

bool CreateEmptyImage(FatVolume& image, std::size_t row) {
  const FormatRow& r = FormatTable.at(row);
  const RowParameters p = ParametersForRow(row);
  image.Clear();
  std::uint8_t sector[boot::kSectorBytes];
  BuildBootSector(row, sector);

  const std::uint32_t fatSize = r.fatSectors * 512u;
  const std::uint32_t rootSize = p.rootEntries * 32u;
  std::vector<std::uint8_t> block(std::max(fatSize, rootSize) + 3, 0);
  block[0] = p.media;
  block[1] = 0xFF;
  block[2] = 0xFF;

  const bool ok = image.WriteBytes(0, boot::kSectorBytes, sector) &&
                  image.WriteBytes(512, fatSize, block.data()) &&
                  image.WriteBytes(512 + fatSize, fatSize, block.data()) &&
                  image.WriteBytes(512 + 2 * fatSize, rootSize, block.data() + 3);
  image.imageSize = p.ImageBytes();
  if (!ok) {
    image.Clear();
    return false;
  }
  image.imagePresent = true;
  image.fileSystemReady = true;
  return true;
}

}  // namespace kvx
