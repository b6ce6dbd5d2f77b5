#include "floppy/DiskStatus.h"

namespace kvx {

namespace {
// DOS extended errors the drive layer knows by number.
namespace doserr {
constexpr std::uint16_t kWriteProtected = 19;
constexpr std::uint16_t kNotReady = 21;
constexpr std::uint16_t kCrc = 23;
constexpr std::uint16_t kSeek = 25;
constexpr std::uint16_t kSectorNotFound = 27;
constexpr std::uint16_t kGeneralFailure = 31;
constexpr std::uint16_t kInvalidDiskChange = 34;
}  // namespace doserr

struct StatusRow {
  DeviceStatus device;
  DiskStatus bios;         // the controller's status byte
  std::uint16_t dosError;  // what DOS's driver reports for it
};

constexpr StatusRow kStatusTable[] = {
    {DeviceStatus::NoMedium, status::kNoDisk, doserr::kNotReady},
    {DeviceStatus::MediumChanged, status::kDiskChanged, doserr::kInvalidDiskChange},
    {DeviceStatus::WriteProtected, status::kWriteProtected, doserr::kWriteProtected},
    {DeviceStatus::NoAddressMark, status::kAddressMarkNotFound, doserr::kSectorNotFound},
    {DeviceStatus::SectorNotFound, status::kSectorNotFound, doserr::kSectorNotFound},
    {DeviceStatus::CrcError, status::kCrcError, doserr::kCrc},
    {DeviceStatus::Overrun, status::kDmaOverrun, doserr::kGeneralFailure},
    {DeviceStatus::SeekError, status::kSeekFailed, doserr::kSeek},
    {DeviceStatus::ControllerFailure, status::kControllerFailure, doserr::kGeneralFailure},
    {DeviceStatus::Timeout, status::kNoDisk, doserr::kNotReady},
    {DeviceStatus::NotSupported, status::kMediaUnsupported, doserr::kGeneralFailure},
    {DeviceStatus::HostError, status::kControllerFailure, doserr::kGeneralFailure},
};
}  // namespace

DiskStatus StatusFor(const DeviceResult& result, CallPath path) {
  if (result.ok()) return status::kOk;
  for (const StatusRow& row : kStatusTable)
    if (row.device == result.status) return path == CallPath::Bios ? row.bios : StatusForDosError(row.dosError);
  return status::kControllerFailure;
}

DiskStatus StatusForDosError(std::uint16_t extendedError) {
  switch (extendedError) {
    case doserr::kWriteProtected: return status::kWriteProtected;
    case doserr::kNotReady: return status::kNoDisk;
    case doserr::kCrc: return status::kCrcError;
    case doserr::kSeek:
    case doserr::kSectorNotFound: return status::kAddressMarkNotFound;
    case doserr::kGeneralFailure: return status::kControllerFailure;
    case 0: return status::kDosUnknown;
    default: return status::kDosBase + extendedError;
  }
}

}  // namespace kvx
