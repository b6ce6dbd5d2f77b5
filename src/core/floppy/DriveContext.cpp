#include "floppy/DriveContext.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace kvx {

namespace {
constexpr std::uint32_t kSector = 512;
constexpr std::size_t kSavedParams = devparams::kBytes;  // the drive's own block, after the working one
constexpr std::uint8_t kRestoreDefaults = devparams::kSameSizeSectors;  // special byte of the saved block

// One repetition at most: at once for a disk change, else under AutoRetry.
template <class Call>
std::uint8_t BiosWithRetry(bool autoRetry, Call call) {
  std::uint8_t status = call();
  if (status == status::kDiskChanged || (status != 0 && autoRetry)) status = call();
  return status;
}

template <class Call>
DiskStatus DosWithRetry(bool autoRetry, Call call) {
  DosResult result = call();
  if (!result.ok && autoRetry) result = call();
  return result.ok ? status::kOk : StatusForDosError(result.extendedError);
}
}  // namespace

DriveContext::DriveContext(DriveSystem& system) : system_(system) {}

DriveContext::~DriveContext() { Close(); }

bool DriveContext::Open(std::uint8_t drive) {
  if (drive == kCurrentDrive) return true;
  if (open_ && drive != drive_) Close();
  open_ = true;
  drive_ = drive;
  driveType_ = DriveType(system_, drive);
  Settings& settings = system_.settings;
  if (settings.useIoCtlWorking) {
    if (!deviceParams_) deviceParams_.reset(new (std::nothrow) std::uint8_t[kDeviceParamsBuffer]());
    if (!deviceParams_) {
      settings.useIoCtlWorking = false;
    } else {
      deviceParams_[devparams::kSpecial] = 0;  // the device's default parameters
      services().IoctlGetDeviceParams(drive, deviceParams_.get());
      std::memcpy(deviceParams_.get() + kSavedParams, deviceParams_.get(), devparams::kBytes);
    }
  }
  if (!settings.useIoCtlWorking) services().BiosResetDisk(drive);
  return true;
}

std::string DriveContext::Close() {
  if (deviceParams_) {
    deviceParams_[kSavedParams + devparams::kSpecial] = kRestoreDefaults;
    services().IoctlSetDeviceParams(drive_, deviceParams_.get() + kSavedParams);
    deviceParams_.reset();
  }
  RestoreVector();
  if (tableLoaded_ || table_.data) services().FreeConventional(table_.segment);
  table_ = {};
  tableLoaded_ = false;
  ReleaseTransfer();
  std::string problem;
  if (open_) problem = services().ReleaseDrive(drive_);
  open_ = false;
  return problem;
}

void DriveContext::LoadTable(const Ddpt& table) {
  if (!table_.data && !services().AllocateConventional(16, table_)) {
    table_ = {};
    return;
  }
  std::copy(table.begin(), table.end(), table_.data);
  tableLoaded_ = true;
}

void DriveContext::InstallTable() {
  if (!tableLoaded_ || tableInstalled_) return;
  savedVector_ = services().GetVector1E();
  services().SetVector1E({table_.segment, 0});
  tableInstalled_ = true;
}

void DriveContext::RestoreVector() {
  if (!tableInstalled_) return;
  services().SetVector1E(savedVector_);
  tableInstalled_ = false;
}

std::uint8_t* DriveContext::BeginTransfer(std::uint32_t size, const std::uint8_t* in) {
  ReleaseTransfer();
  if (!services().AllocateConventional(size, transfer_)) {
    transfer_ = {};
    return nullptr;
  }
  holdsTransfer_ = true;
  if (in) std::memcpy(transfer_.data, in, size);
  return transfer_.data;
}

void DriveContext::EndTransfer(std::uint8_t* out, std::uint32_t size) {
  if (!holdsTransfer_) return;
  if (out) std::memcpy(out, transfer_.data, std::min(size, transfer_.size));
  ReleaseTransfer();
}

void DriveContext::ReleaseTransfer() {
  if (holdsTransfer_) services().FreeConventional(transfer_.segment);
  holdsTransfer_ = false;
  transfer_ = {};
}

bool DriveContext::UseDos(bool bootSectorRead) const {
  return bootSectorRead ? system_.settings.useIoCtlReadBootWorking : system_.settings.useIoCtlWorking;
}

bool DriveContext::Track(Op op, DiskStatus& status, std::uint8_t* in, const std::uint8_t* out, std::uint8_t count,
                         std::uint8_t cylinder, std::uint8_t head) {
  const std::uint32_t size = std::uint32_t{count} * kSector;
  std::uint8_t* block = BeginTransfer(size, op == Op::Read ? nullptr : out);
  std::uint8_t* data = block ? block : (op == Op::Read ? in : const_cast<std::uint8_t*>(out));
  const bool autoRetry = system_.settings.autoRetry;
  {
    TableInstalled installed(*this);
    const bool bootSectorRead = op == Op::Read && count == 1 && cylinder == 0 && head == 0;
    if (UseDos(bootSectorRead)) {
      const IoctlTrackBlock request{0, head, cylinder, 0, count, data};
      status = DosWithRetry(autoRetry, [&] {
        switch (op) {
          case Op::Read: return services().IoctlReadTrack(drive_, request);
          case Op::Write: return services().IoctlWriteTrack(drive_, request);
          default: return services().IoctlVerifyTrack(drive_, request);
        }
      });
    } else {
      status = BiosWithRetry(autoRetry, [&] {
        switch (op) {
          case Op::Read: return services().BiosReadSectors(drive_, head, cylinder, count, data);
          case Op::Write: return services().BiosWriteSectors(drive_, head, cylinder, count, data);
          default: return services().BiosVerifySectors(drive_, head, cylinder, count, data);
        }
      });
    }
  }
  EndTransfer(op == Op::Read ? in : nullptr, size);
  return status == status::kOk;
}

bool DriveContext::ReadTrack(DiskStatus& status, std::uint8_t* buffer, std::uint8_t count, std::uint8_t cylinder,
                             std::uint8_t head) {
  return Track(Op::Read, status, buffer, nullptr, count, cylinder, head);
}

bool DriveContext::WriteTrack(DiskStatus& status, const std::uint8_t* buffer, std::uint8_t count,
                              std::uint8_t cylinder, std::uint8_t head) {
  return Track(Op::Write, status, nullptr, buffer, count, cylinder, head);
}

bool DriveContext::VerifyTrack(DiskStatus& status, const std::uint8_t* buffer, std::uint8_t count,
                               std::uint8_t cylinder, std::uint8_t head) {
  return Track(Op::Verify, status, nullptr, buffer, count, cylinder, head);
}

bool DriveContext::CompareTrack(DiskStatus& status, const std::uint8_t* buffer, std::uint8_t count,
                                std::uint8_t cylinder, std::uint8_t head) {
  const std::size_t size = std::size_t{count} * kSector;
  std::unique_ptr<std::uint8_t[]> scratch(new (std::nothrow) std::uint8_t[size]());
  if (!scratch) {
    status = status::kMismatch;
    return false;
  }
  if (ReadTrack(status, scratch.get(), count, cylinder, head) && std::memcmp(scratch.get(), buffer, size) != 0)
    status = status::kMismatch;
  return status == status::kOk;
}

bool DriveContext::FormatTrack(DiskStatus& status, std::uint8_t sectors, std::uint8_t cylinder, std::uint8_t head) {
  const bool autoRetry = system_.settings.autoRetry;
  if (system_.settings.useIoCtlWorking && fitness != 1) {
    const IoctlTrackBlock request{0, head, cylinder, 0, sectors, nullptr};
    status = DosWithRetry(autoRetry, [&] { return services().IoctlFormatTrack(drive_, request); });
    return status == status::kOk;
  }
  constexpr std::size_t kListBytes = 1020;  // 255 fields of 4 bytes
  std::unique_ptr<std::uint8_t[]> list(new (std::nothrow) std::uint8_t[kListBytes]());
  if (!list) {
    status = status::kNoDisk;
    return false;
  }
  const auto order = SectorOrder(sectors, InterleaveFor(system_, drive_, sectors));
  for (unsigned i = 0; i < sectors; ++i) {
    list[4 * i] = cylinder;
    list[4 * i + 1] = head;
    list[4 * i + 2] = order[i];
    list[4 * i + 3] = 2;  // size code: 512-byte sectors
  }
  const std::uint32_t size = sectors * 4u;
  std::uint8_t* block = BeginTransfer(size, list.get());
  const std::uint8_t* fields = block ? block : list.get();
  {
    TableInstalled installed(*this);
    status = BiosWithRetry(autoRetry, [&] { return services().BiosFormatTrack(drive_, head, cylinder, sectors, fields); });
  }
  EndTransfer(nullptr, size);
  return status == status::kOk;
}

bool DriveContext::ReadBootSector(DiskStatus& status, ParameterBlock& block) {
  std::vector<std::uint8_t> scratch(1024, 0);
  if (!ReadTrack(status, scratch.data(), 1, 0, 0)) return false;
  block = ParameterBlock::FromBootSector(scratch.data());
  return true;
}

bool DriveContext::CheckDiskEmpty(DiskStatus& status, bool& empty) {
  status = status::kOk;
  std::uint32_t total = 0, available = 0;
  if (!services().DosDiskFreeSpace(drive_, total, available)) {
    status = status::kSectorNotFound;
    return false;
  }
  empty = available == total;
  return true;
}

}  // namespace kvx
