#include "floppy/DriveContext.h"

#include "floppy/FormatFitness.h"
#include "image/BootSectorLayout.h"
#include "image/ImageStore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace kvx {

namespace {
constexpr std::uint32_t kSector = boot::kSectorBytes;

template <class Byte>
std::span<Byte> Sectors(Byte* data, std::uint8_t count) {
  return {data, std::size_t{count} * kSector};
}

// The clusters of the disk's file system, read as DOS reads them for its
// free space: the boot sector, then the system area a track at a time.
bool DiskFreeClusters(FloppyDevice& device, std::uint16_t driveType, std::uint32_t& total, std::uint32_t& available) {
  std::vector<std::uint8_t> track(kSector);
  if (!device.Read({0, 0}, {1, 1}, track).ok()) return false;
  const ParameterBlock block = ParameterBlock::FromBootSector(track.data());
  ImageStore disk;
  disk.WriteBytes(0, kSector, track.data());
  const std::uint32_t sectors = block.sectorsPerTrack(), heads = block.heads();
  if (!disk.ParseBootSector() || sectors == 0 || sectors > 255 || heads == 0 || heads > 2 ||
      block.bytesPerSector() != kSector || !device.SetGeometry(MediaGeometryFor(driveType, block, false)).ok())
    return false;
  const std::uint32_t trackBytes = sectors * kSector;
  track.resize(trackBytes);
  for (std::uint32_t t = 0; t * trackBytes < disk.dataStart; ++t) {
    if (t / heads > 255) return false;
    const TrackAddress address{static_cast<std::uint8_t>(t / heads), static_cast<std::uint8_t>(t % heads)};
    if (!device.Read(address, {1, static_cast<std::uint8_t>(sectors)}, track).ok()) return false;
    disk.WriteBytes(t * trackBytes, trackBytes, track.data());
  }
  if (!disk.LoadFat()) return false;
  total = disk.dataClusters;
  available = std::min(disk.FreeClusterCount(), total);
  return true;
}
}  // namespace

DriveContext::DriveContext(DriveSystem& system) : system_(system) {}

DriveContext::~DriveContext() { Close(); }

bool DriveContext::Open(std::uint8_t drive) {
  if (drive == kCurrentDrive) return true;
  if (open_ && drive != drive_) Close();
  open_ = true;
  drive_ = drive;
  device_ = system_.bay.device(drive);
  return true;
}

std::string DriveContext::Close() {
  if (!open_) return "";
  open_ = false;
  if (!device_) return "";
  const DeviceResult released = device_->Release();
  if (released.ok()) return "";
  const std::string why = released.status == DeviceStatus::HostError ? std::strerror(released.error)
                                                                     : "the drive did not answer";
  return device_->Identify().description + " could not be given back: " + why;
}

CallPath DriveContext::TransferPath(bool bootSectorRead) const {
  const Settings& s = system_.settings;
  return (bootSectorRead ? s.useIoCtlReadBootWorking : s.useIoCtlWorking) ? CallPath::DeviceControl : CallPath::Bios;
}

template <class Call>
DiskStatus DriveContext::Run(CallPath path, Call call) {
  if (!device_) return StatusFor(DeviceStatus::Timeout, path);
  DeviceResult result = call(*device_);
  const bool again = (path == CallPath::Bios && result.status == DeviceStatus::MediumChanged) ||
                     (!result.ok() && system_.settings.autoRetry);
  if (again) result = call(*device_);
  return StatusFor(result, path);
}

bool DriveContext::Transfer(Access access, DiskStatus& status, std::uint8_t* in, const std::uint8_t* out,
                            std::uint8_t count, TrackAddress track) {
  const SectorRun run{1, count};
  const bool bootSectorRead = access == Access::Read && count == 1 && track == TrackAddress{0, 0};
  status = Run(TransferPath(bootSectorRead), [&](FloppyDevice& device) {
    switch (access) {
      case Access::Read: return device.Read(track, run, Sectors(in, count));
      case Access::Write: return device.Write(track, run, Sectors(out, count));
      default: return device.Verify(track, run);
    }
  });
  return status == status::kOk;
}

bool DriveContext::ReadTrack(DiskStatus& status, std::uint8_t* buffer, std::uint8_t count, TrackAddress track) {
  return Transfer(Access::Read, status, buffer, nullptr, count, track);
}

bool DriveContext::WriteTrack(DiskStatus& status, const std::uint8_t* buffer, std::uint8_t count,
                              TrackAddress track) {
  return Transfer(Access::Write, status, nullptr, buffer, count, track);
}

bool DriveContext::VerifyTrack(DiskStatus& status, std::uint8_t count, TrackAddress track) {
  return Transfer(Access::Verify, status, nullptr, nullptr, count, track);
}

bool DriveContext::CompareTrack(DiskStatus& status, const std::uint8_t* buffer, std::uint8_t count,
                                TrackAddress track) {
  const std::size_t size = std::size_t{count} * kSector;
  std::unique_ptr<std::uint8_t[]> scratch(new (std::nothrow) std::uint8_t[size]());
  if (!scratch) {
    status = status::kMismatch;
    return false;
  }
  if (ReadTrack(status, scratch.get(), count, track) && std::memcmp(scratch.get(), buffer, size) != 0)
    status = status::kMismatch;
  return status == status::kOk;
}

bool DriveContext::FormatTrack(DiskStatus& status, std::uint8_t sectors, TrackAddress track) {
  // Non-standard formats always take the Bios path.
  const CallPath path =
      system_.settings.useIoCtlWorking && fitness != kFitNonStandard ? CallPath::DeviceControl : CallPath::Bios;
  const auto order = SectorOrder(sectors, InterleaveFor(system_, drive_, sectors));
  std::array<AddressField, 255> fields;
  for (unsigned i = 0; i < sectors; ++i) fields[i] = {track.cylinder, track.head, order[i]};
  status = Run(path, [&](FloppyDevice& device) { return device.Format(track, {fields.data(), sectors}); });
  return status == status::kOk;
}

bool DriveContext::ReadBootSector(DiskStatus& status, ParameterBlock& block) {
  std::vector<std::uint8_t> scratch(2 * kSector, 0);
  if (!ReadTrack(status, scratch.data(), 1, {0, 0})) return false;
  block = ParameterBlock::FromBootSector(scratch.data());
  return true;
}

bool DriveContext::CheckDiskEmpty(DiskStatus& status, bool& empty) {
  status = status::kOk;
  std::uint32_t total = 0, available = 0;
  if (!device_ || !DiskFreeClusters(*device_, driveType(), total, available)) {
    status = status::kSectorNotFound;
    return false;
  }
  empty = available == total;
  return true;
}

bool DriveContext::SetGeometry(DiskStatus& status, const MediaGeometry& geometry) {
  const CallPath path = system_.settings.useIoCtlWorking ? CallPath::DeviceControl : CallPath::Bios;
  status = device_ ? StatusFor(device_->SetGeometry(geometry), path) : StatusFor(DeviceStatus::Timeout, path);
  return status == status::kOk;
}

}  // namespace kvx
