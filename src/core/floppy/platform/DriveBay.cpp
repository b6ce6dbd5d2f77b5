#include "floppy/platform/DriveBay.h"

namespace kvx {

namespace {
constexpr std::uint8_t kNoDrive = 0x80;  // what a BIOS reports for a missing drive: time-out
const DosResult kNotReady = DosResult::Failed(doserr::kNotReady);
}  // namespace

void DriveBay::Install(std::uint8_t drive, std::unique_ptr<DriveUnit> unit) {
  if (drive < 2) units_[drive] = std::move(unit);
}

std::uint8_t DriveBay::BiosResetDisk(std::uint8_t drive) {
  DriveUnit* u = unit(drive);
  return u ? u->Reset() : kNoDrive;
}

std::uint8_t DriveBay::BiosGetDriveType(std::uint8_t drive) {
  DriveUnit* u = unit(drive);
  return u ? u->Type() : 0;
}

std::uint8_t DriveBay::BiosReadSectors(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder,
                                       std::uint8_t count, std::uint8_t* buffer) {
  DriveUnit* u = unit(drive);
  return u ? u->ReadSectors(head, cylinder, count, buffer) : kNoDrive;
}

std::uint8_t DriveBay::BiosWriteSectors(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder,
                                        std::uint8_t count, const std::uint8_t* buffer) {
  DriveUnit* u = unit(drive);
  return u ? u->WriteSectors(head, cylinder, count, buffer) : kNoDrive;
}

std::uint8_t DriveBay::BiosVerifySectors(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder,
                                         std::uint8_t count, const std::uint8_t*) {
  DriveUnit* u = unit(drive);
  return u ? u->VerifySectors(head, cylinder, count) : kNoDrive;
}

std::uint8_t DriveBay::BiosFormatTrack(std::uint8_t drive, std::uint8_t head, std::uint8_t cylinder,
                                       std::uint8_t sectors, const std::uint8_t* fields) {
  DriveUnit* u = unit(drive);
  return u ? u->FormatTrack(head, cylinder, sectors, fields) : kNoDrive;
}

std::uint8_t DriveBay::BiosSetMediaType(std::uint8_t drive, std::uint8_t highestCylinder, std::uint8_t sectors) {
  DriveUnit* u = unit(drive);
  return u ? u->SetMediaType(highestCylinder, sectors) : kNoDrive;
}

DosResult DriveBay::IoctlGetDeviceParams(std::uint8_t drive, std::uint8_t* block) {
  DriveUnit* u = unit(drive);
  return u ? u->GetDeviceParams(block) : kNotReady;
}

DosResult DriveBay::IoctlSetDeviceParams(std::uint8_t drive, const std::uint8_t* block) {
  DriveUnit* u = unit(drive);
  return u ? u->SetDeviceParams(block) : kNotReady;
}

DosResult DriveBay::IoctlReadTrack(std::uint8_t drive, const IoctlTrackBlock& block) {
  DriveUnit* u = unit(drive);
  return u ? u->ReadTrack(block) : kNotReady;
}

DosResult DriveBay::IoctlWriteTrack(std::uint8_t drive, const IoctlTrackBlock& block) {
  DriveUnit* u = unit(drive);
  return u ? u->WriteTrack(block) : kNotReady;
}

DosResult DriveBay::IoctlVerifyTrack(std::uint8_t drive, const IoctlTrackBlock& block) {
  DriveUnit* u = unit(drive);
  return u ? u->VerifyTrack(block) : kNotReady;
}

DosResult DriveBay::IoctlFormatTrack(std::uint8_t drive, const IoctlTrackBlock& block) {
  DriveUnit* u = unit(drive);
  return u ? u->FormatTrackDos(block) : kNotReady;
}

bool DriveBay::DosDiskFreeSpace(std::uint8_t drive, std::uint32_t& totalClusters, std::uint32_t& availableClusters) {
  DriveUnit* u = unit(drive);
  return u && u->DiskFreeSpace(totalClusters, availableClusters);
}

std::string DriveBay::DriveProblem(std::uint8_t drive) {
  DriveUnit* u = unit(drive);
  if (!u) return std::string("there is no drive ") + static_cast<char>('A' + (drive & 1)) + ":";
  return u->Problem();
}

std::string DriveBay::ReleaseDrive(std::uint8_t drive) {
  DriveUnit* u = unit(drive);
  return u ? u->Release() : "";
}

std::string DriveBay::DescribeDrive(std::uint8_t drive) {
  DriveUnit* u = unit(drive);
  return u ? u->Describe() : "none";
}

}  // namespace kvx
