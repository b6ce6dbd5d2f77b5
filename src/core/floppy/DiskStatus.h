#pragma once
// The 32-bit status of a disk operation, the number people see in disk
// error messages: 0 success, a BIOS diskette status byte, 100h for a
// compare difference, 2000 + e for a DOS extended error e without a BIOS
// equivalent, 3000 for a DOS failure without an error code. A device's
// result becomes one of these by the path the operation took.

#include "floppy/platform/FloppyDevice.h"

#include <cstdint>

namespace kvx {

using DiskStatus = std::uint32_t;

namespace status {
inline constexpr DiskStatus kOk = 0;
inline constexpr DiskStatus kBadCommand = 0x01;
inline constexpr DiskStatus kAddressMarkNotFound = 0x02;
inline constexpr DiskStatus kWriteProtected = 0x03;
inline constexpr DiskStatus kSectorNotFound = 0x04;
inline constexpr DiskStatus kDiskChanged = 0x06;
inline constexpr DiskStatus kDmaOverrun = 0x08;
inline constexpr DiskStatus kDmaBoundary = 0x09;
inline constexpr DiskStatus kMediaUnsupported = 0x0C;
inline constexpr DiskStatus kCrcError = 0x10;
inline constexpr DiskStatus kControllerFailure = 0x20;
inline constexpr DiskStatus kSeekFailed = 0x40;
inline constexpr DiskStatus kNoDisk = 0x80;  // time-out
inline constexpr DiskStatus kMismatch = 0x100;
inline constexpr DiskStatus kDosBase = 2000;
inline constexpr DiskStatus kDosUnknown = 3000;
}  // namespace status

// How a track operation is carried out and numbered, as UseIoCtl and
// UseIoCtlReadBoot choose: Bios repeats a disk change at once and reports
// the controller's status byte; DeviceControl (the DOS device driver's way)
// repeats only under AutoRetry and reports DOS's extended error.
enum class CallPath { Bios, DeviceControl };

// The status people see for a device's result on a path.
DiskStatus StatusFor(const DeviceResult& result, CallPath path);
// The status for a failed DOS device-control call.
DiskStatus StatusForDosError(std::uint16_t extendedError);

}  // namespace kvx
