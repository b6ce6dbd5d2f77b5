#include "floppy/platform/DriveUnit.h"

#include "image/BootSectorLayout.h"
#include "image/FormatTable.h"
#include "image/ImageStore.h"

#include <algorithm>
#include <vector>

namespace kvx {

namespace {
constexpr std::uint32_t kSector = 512;

// Format rows of the drive types' own media.
std::size_t NativeRow(std::uint8_t driveType) {
  switch (driveType) {
    case 1: return 3;  // 360 KB
    case 2: return 5;  // 1.2 MB
    case 3: return 4;  // 720 KB
    case 5: return 7;  // 2.88 MB
    default: return 6; // 1.44 MB
  }
}
}  // namespace

NativeFormat NativeFormatFor(std::uint8_t driveType) {
  const FormatRow& row = FormatTable[NativeRow(driveType)];
  return {row.cylinders, row.sectorsPerTrack, row.choiceText.data()};
}

const char* DriveTypeName(std::uint8_t driveType) {
  switch (driveType) {
    case 1: return "5.25\" 360 KB";
    case 2: return "5.25\" 1.2 MB";
    case 3: return "3.5\" 720 KB";
    case 4: return "3.5\" 1.44 MB";
    case 5: return "3.5\" 2.88 MB";
    default: return "none";
  }
}

std::uint16_t DosErrorForStatus(std::uint8_t status) {
  switch (status) {
    case 0x03: return doserr::kWriteProtected;
    case 0x80: return doserr::kNotReady;
    case 0x10: return doserr::kCrc;
    case 0x40: return doserr::kSeek;
    case 0x02:
    case 0x04: return doserr::kSectorNotFound;
    case 0x06: return doserr::kInvalidDiskChange;
    default: return doserr::kGeneralFailure;
  }
}

void DefaultDeviceParams(std::uint8_t driveType, std::uint8_t* block) {
  using namespace devparams;
  std::fill_n(block, kBytes, std::uint8_t{0});
  static constexpr std::uint8_t kDosDeviceType[] = {7, 0, 1, 2, 7, 9};  // by drive type
  block[kDeviceType] = kDosDeviceType[driveType <= 5 ? driveType : 4];
  const std::size_t row = NativeRow(driveType);
  boot::Put16(block, kCylinders, FormatTable[row].cylinders);
  std::uint8_t sector[kSector] = {};
  BuildParameterBlock(row, sector);
  std::copy_n(sector + boot::kBytesPerSector, kBpbBytes, block + kBpb);
  const std::uint16_t sectors = FormatTable[row].sectorsPerTrack;
  boot::Put16(block, kLayoutCount, sectors);
  for (std::uint16_t i = 0; i < sectors; ++i) {
    boot::Put16(block, kLayout + 4 * i, static_cast<std::uint16_t>(i + 1));
    boot::Put16(block, kLayout + 4 * i + 2, kSector);
  }
}

const std::array<std::uint8_t, devparams::kBytes>& DriveUnit::deviceParams() {
  if (!deviceParamsKnown_) {
    DefaultDeviceParams(Type(), deviceParams_.data());
    deviceParamsKnown_ = true;
  }
  return deviceParams_;
}

DosResult DriveUnit::GetDeviceParams(std::uint8_t* block) {
  if (Type() == 0) return DosResult::Failed(doserr::kNotReady);
  const auto& current = deviceParams();
  std::copy(current.begin(), current.end(), block);
  block[devparams::kSpecial] = 0;
  return {};
}

DosResult DriveUnit::SetDeviceParams(const std::uint8_t* block) {
  if (Type() == 0) return DosResult::Failed(doserr::kNotReady);
  deviceParams();
  const std::uint8_t status = ApplyDeviceParams(block);
  if (status != 0) return DosResult::Failed(DosErrorForStatus(status));
  if (block[devparams::kSpecial] & devparams::kLayoutOnly) {
    std::copy(block + devparams::kLayoutCount, block + devparams::kBytes,
              deviceParams_.begin() + devparams::kLayoutCount);
  } else {
    std::copy(block, block + devparams::kBytes, deviceParams_.begin());
  }
  deviceParams_[devparams::kSpecial] = 0;  // a request, not part of the parameters
  return {};
}

namespace {
DosResult FromStatus(std::uint8_t status) {
  return status == 0 ? DosResult{} : DosResult::Failed(DosErrorForStatus(status));
}
bool WholeTrackFromStart(const IoctlTrackBlock& block) {
  return block.firstSector == 0 && block.sectors > 0 && block.sectors <= 255 && block.head <= 255 &&
         block.cylinder <= 255;
}
}  // namespace

DosResult DriveUnit::ReadTrack(const IoctlTrackBlock& block) {
  if (!WholeTrackFromStart(block) || !block.buffer) return DosResult::Failed(doserr::kInvalidFunction);
  return FromStatus(ReadSectors(static_cast<std::uint8_t>(block.head), static_cast<std::uint8_t>(block.cylinder),
                                static_cast<std::uint8_t>(block.sectors), block.buffer));
}

DosResult DriveUnit::WriteTrack(const IoctlTrackBlock& block) {
  if (!WholeTrackFromStart(block) || !block.buffer) return DosResult::Failed(doserr::kInvalidFunction);
  return FromStatus(WriteSectors(static_cast<std::uint8_t>(block.head), static_cast<std::uint8_t>(block.cylinder),
                                 static_cast<std::uint8_t>(block.sectors), block.buffer));
}

DosResult DriveUnit::VerifyTrack(const IoctlTrackBlock& block) {
  if (!WholeTrackFromStart(block)) return DosResult::Failed(doserr::kInvalidFunction);
  return FromStatus(VerifySectors(static_cast<std::uint8_t>(block.head), static_cast<std::uint8_t>(block.cylinder),
                                  static_cast<std::uint8_t>(block.sectors)));
}

DosResult DriveUnit::FormatTrackDos(const IoctlTrackBlock& block) {
  if (block.head > 255 || block.cylinder > 255) return DosResult::Failed(doserr::kInvalidFunction);
  const auto& params = deviceParams();
  std::uint16_t count = boot::Get16(params.data(), devparams::kLayoutCount);
  count = std::min<std::uint16_t>(count, 255);
  if (count == 0) return DosResult::Failed(doserr::kInvalidFunction);
  std::vector<std::uint8_t> fields(count * 4u);
  for (std::uint16_t i = 0; i < count; ++i) {
    fields[4 * i] = static_cast<std::uint8_t>(block.cylinder);
    fields[4 * i + 1] = static_cast<std::uint8_t>(block.head);
    fields[4 * i + 2] = static_cast<std::uint8_t>(boot::Get16(params.data(), devparams::kLayout + 4 * i));
    fields[4 * i + 3] = 2;  // 512-byte sectors
  }
  return FromStatus(FormatTrack(static_cast<std::uint8_t>(block.head), static_cast<std::uint8_t>(block.cylinder),
                                static_cast<std::uint8_t>(count), fields.data()));
}

bool DriveUnit::DiskFreeSpace(std::uint32_t& totalClusters, std::uint32_t& availableClusters) {
  std::vector<std::uint8_t> track(kSector);
  if (ReadSectors(0, 0, 1, track.data()) != 0) return false;
  ImageStore disk;
  disk.WriteBytes(0, kSector, track.data());
  const std::uint32_t sectors = boot::Get16(track.data(), boot::kSectorsPerTrack);
  const std::uint32_t heads = boot::Get16(track.data(), boot::kHeads);
  if (!disk.ParseBootSector() || sectors == 0 || sectors > 255 || heads == 0 || heads > 2 ||
      boot::Get16(track.data(), boot::kBytesPerSector) != kSector)
    return false;
  // The system area, a whole track at a time.
  const std::uint32_t trackBytes = sectors * kSector;
  track.resize(trackBytes);
  for (std::uint32_t t = 0; t * trackBytes < disk.dataStart; ++t) {
    const auto cylinder = t / heads, head = t % heads;
    if (cylinder > 255 ||
        ReadSectors(static_cast<std::uint8_t>(head), static_cast<std::uint8_t>(cylinder),
                    static_cast<std::uint8_t>(sectors), track.data()) != 0)
      return false;
    disk.WriteBytes(t * trackBytes, trackBytes, track.data());
  }
  if (!disk.LoadFat()) return false;
  totalClusters = disk.dataClusters;
  availableClusters = std::min(disk.FreeClusterCount(), totalClusters);
  return true;
}

}  // namespace kvx
