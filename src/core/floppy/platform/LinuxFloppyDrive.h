#pragma once
// A drive of the Linux floppy driver (/dev/fd0, /dev/fd1). The geometry
// goes to the driver with FDSETPRM (and back to its own detection with
// FDCLRPRM on release); tracks move with pread/pwrite on an O_DIRECT
// descriptor; formats go through the driver's format calls, or through a
// raw FORMAT command with the caller's address fields where the kernel
// accepts raw commands.

#include "floppy/platform/FloppyDevice.h"
#include "floppy/platform/FloppyDeviceCalls.h"

#include <linux/fd.h>

#include <optional>
#include <string>

namespace kvx {

// What FDSETPRM gets for a geometry in a drive of this type.
floppy_struct MediaParameters(std::uint8_t driveType, const MediaGeometry& geometry);

// The device status for the three result bytes of a controller command.
DeviceStatus StatusFromControllerResult(std::uint8_t st0, std::uint8_t st1, std::uint8_t st2);

class LinuxFloppyDrive : public FloppyDevice {
public:
  explicit LinuxFloppyDrive(std::string devicePath, FloppyDeviceCalls& calls = HostFloppyCalls());
  ~LinuxFloppyDrive() override;
  LinuxFloppyDrive(const LinuxFloppyDrive&) = delete;
  LinuxFloppyDrive& operator=(const LinuxFloppyDrive&) = delete;

  DriveIdentity Identify() override;
  MediumState Medium() override;
  DeviceResult SetGeometry(const MediaGeometry& geometry) override;
  DeviceResult Read(TrackAddress track, SectorRun run, std::span<std::uint8_t> data) override;
  DeviceResult Write(TrackAddress track, SectorRun run, std::span<const std::uint8_t> data) override;
  DeviceResult Verify(TrackAddress track, SectorRun run) override;
  DeviceResult Format(TrackAddress track, std::span<const AddressField> fields) override;
  DeviceResult Release() override;

  // Whether the kernel takes raw controller commands (asked once).
  bool RawCommands();

private:
  enum class Access { Read, Write, Verify };
  DeviceResult Transfer(Access access, TrackAddress track, SectorRun run, std::uint8_t* in, const std::uint8_t* out);
  std::uint8_t Type();
  std::string Problem();
  // Opens the device (for writing when asked).
  DeviceResult Ready(bool write);
  // MediumChanged once when the disk was changed since the last look.
  DeviceResult CheckChange();
  // Puts the geometry asked for in force, again after a disk change.
  DeviceResult Apply();
  // Sectors per track and heads of the layout in force.
  DeviceResult Layout(unsigned& sectors, unsigned& heads);
  DeviceResult ForError(int error, bool writing);
  // A transfer that stopped at byte `end` of the device.
  DeviceResult ForShortTransfer(long long end, bool writing);
  DeviceResult RawFormat(TrackAddress track, std::span<const AddressField> fields);
  void CloseDevice();

  std::string path_;
  FloppyDeviceCalls& calls_;
  int fd_ = -1;
  bool writable_ = false;
  std::optional<std::uint8_t> type_;
  std::optional<int> generation_;
  std::optional<MediaGeometry> geometry_;  // asked for
  bool applied_ = false;                   // geometry_ is in force through FDSETPRM
  bool parametersSet_ = false;             // FDSETPRM was used: FDCLRPRM on release
  std::optional<bool> raw_;
  unsigned unit_ = 0;  // controller unit of the device
};

}  // namespace kvx
