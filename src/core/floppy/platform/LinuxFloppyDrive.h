#pragma once
// A drive of the Linux floppy driver (/dev/fd0, /dev/fd1). Media are set up
// with FDSETPRM (geometry, data rate, gaps from the parameter table in
// force), tracks move with pread/pwrite on an O_DIRECT descriptor, formats
// go through the driver's format calls, or through a raw FORMAT command
// with our own address fields where the kernel accepts raw commands. Driver
// results become BIOS status bytes; the drive goes back to autodetection
// (FDCLRPRM) when released.

#include "floppy/platform/DriveUnit.h"
#include "floppy/platform/FloppyDeviceCalls.h"

#include <linux/fd.h>

#include <optional>
#include <string>

namespace kvx {

struct MediaGeometry {
  unsigned cylinders = 0, sectors = 0, heads = 2;
  bool operator==(const MediaGeometry&) const = default;
};

// What FDSETPRM gets for a geometry in a drive of this type, with the gaps of
// the parameter table in force (none: the driver's usual values).
floppy_struct MediaParameters(std::uint8_t driveType, const MediaGeometry& geometry, const std::optional<Ddpt>& table);

// The BIOS status for the three result bytes of a controller command.
std::uint8_t StatusFromControllerResult(std::uint8_t st0, std::uint8_t st1, std::uint8_t st2);

class LinuxFloppyDrive : public DriveUnit {
public:
  LinuxFloppyDrive(RealModeMemory& memory, std::string devicePath, FloppyDeviceCalls& calls = HostFloppyCalls());
  ~LinuxFloppyDrive() override;

  std::uint8_t Reset() override;
  std::uint8_t Type() override;
  std::uint8_t ReadSectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                           std::uint8_t* buffer) override;
  std::uint8_t WriteSectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                            const std::uint8_t* buffer) override;
  std::uint8_t VerifySectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count) override;
  std::uint8_t FormatTrack(std::uint8_t head, std::uint8_t cylinder, std::uint8_t sectors,
                           const std::uint8_t* fields) override;
  std::uint8_t SetMediaType(std::uint8_t highestCylinder, std::uint8_t sectors) override;
  std::string Problem() override;
  std::string Release() override;
  std::string Describe() override { return path_; }

  // Whether the kernel takes raw controller commands (asked once).
  bool RawCommands();

protected:
  std::uint8_t ApplyDeviceParams(const std::uint8_t* block) override;

private:
  enum class Access { Read, Write, Verify };
  std::uint8_t Transfer(Access access, std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                        std::uint8_t* in, const std::uint8_t* out);
  // Opens the device (for writing when asked); 0 or a status.
  std::uint8_t Ready(bool write);
  // 06h once when the disk was changed since the last look.
  std::uint8_t CheckChange();
  // Sets the media for a transfer or format of `sectors` sectors on `cylinder`.
  std::uint8_t Prepare(std::uint8_t cylinder, unsigned sectors);
  std::uint8_t Apply(const MediaGeometry& geometry);
  std::uint8_t StatusForError(int error, bool writing);
  // A transfer that stopped at byte `end` of the device.
  std::uint8_t StatusForShortTransfer(long long end, bool writing);
  std::uint8_t RawFormat(std::uint8_t head, std::uint8_t cylinder, std::uint8_t sectors, const std::uint8_t* fields);
  void CloseDevice();

  std::string path_;
  FloppyDeviceCalls& calls_;
  int fd_ = -1;
  bool writable_ = false;
  std::optional<std::uint8_t> type_;
  std::optional<int> generation_;
  std::optional<MediaGeometry> media_;      // announced by a media call
  std::optional<MediaGeometry> geometry_;   // in force through FDSETPRM
  std::optional<floppy_struct> applied_;
  bool parametersSet_ = false;
  std::optional<bool> raw_;
  unsigned unit_ = 0;  // controller unit of the device
};

}  // namespace kvx
