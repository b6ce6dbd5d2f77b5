#pragma once
// The contract between the drive logic and one floppy drive of the host.
// A backend (the Linux floppy driver, the virtual drive) is one class that
// carries out these eight operations; every one answers in the device's own
// terms, and the drive logic alone decides about retries and messages.

#include <cstdint>
#include <span>
#include <string>

namespace kvx {

// The most sectors a track holds (2.88 MB media).
inline constexpr unsigned kMaxTrackSectors = 36;

struct TrackAddress {
  std::uint8_t cylinder = 0;
  std::uint8_t head = 0;
  bool operator==(const TrackAddress&) const = default;
};

// Sectors first .. first + count - 1 of a track, numbered as in their
// address fields (from 1).
struct SectorRun {
  std::uint8_t first = 1;
  std::uint8_t count = 0;
};

// The size code of 512-byte sectors (128 << 2 bytes).
inline constexpr std::uint8_t kSizeCode512 = 2;

enum class DataRate : std::uint8_t { Kbps250, Kbps300, Kbps500, Mbps1 };

// The layout of the medium the device is to expect.
struct MediaGeometry {
  unsigned cylinders = 0;
  unsigned heads = 2;
  unsigned sectors = 0;  // per track
  unsigned sectorBytes = 128u << kSizeCode512;
  DataRate rate = DataRate::Kbps500;
  std::uint8_t formatGap = 0;  // gap between sectors when formatting; 0: the device's own
  bool operator==(const MediaGeometry&) const = default;
};

// The four identification bytes a format writes in front of a sector.
struct AddressField {
  std::uint8_t cylinder = 0, head = 0, sector = 0;
  std::uint8_t sizeCode = kSizeCode512;
  bool operator==(const AddressField&) const = default;
};

enum class DeviceStatus : std::uint8_t {
  Ok,
  NoMedium,
  MediumChanged,      // since the last access; reported once
  WriteProtected,
  NoAddressMark,      // nothing readable on the track (unformatted, beyond the medium)
  SectorNotFound,
  CrcError,
  Overrun,            // the data came too late
  SeekError,
  ControllerFailure,
  Timeout,            // the drive does not answer (also: no drive at all)
  NotSupported,       // the drive cannot do what was asked (geometry, density)
  HostError,          // the host refused; errno says why
};

struct DeviceResult {
  DeviceStatus status = DeviceStatus::Ok;
  int error = 0;  // errno of a HostError
  DeviceResult() = default;
  DeviceResult(DeviceStatus s, int e = 0) : status(s), error(e) {}
  bool ok() const { return status == DeviceStatus::Ok; }
  bool operator==(const DeviceResult&) const = default;
};

// "5.25\" 360 KB", ... for drive types 0-5.
inline const char* DriveTypeName(unsigned type) {
  switch (type) {
    case 1: return "5.25\" 360 KB";
    case 2: return "5.25\" 1.2 MB";
    case 3: return "3.5\" 720 KB";
    case 4: return "3.5\" 1.44 MB";
    case 5: return "3.5\" 2.88 MB";
    default: return "none";
  }
}

// What the drive is.
struct DriveIdentity {
  // 0 none, 1 5.25" 360 KB, 2 5.25" 1.2 MB, 3 3.5" 720 KB, 4 3.5" 1.44 MB, 5 3.5" 2.88 MB
  std::uint8_t type = 0;
  std::string description;  // for people: "/dev/fd0", "virtual 3.5" 1.44 MB drive, medium FILE"
  std::string problem;      // why it cannot be used at all; empty when it can
};

// What is in the drive, as far as the drive can tell without reading.
struct MediumState {
  bool present = false;
  bool changed = false;  // since the last access
  bool writeProtected = false;
};

class FloppyDevice {
public:
  virtual ~FloppyDevice() = default;

  virtual DriveIdentity Identify() = 0;
  virtual MediumState Medium() = 0;
  // Stays in force until Release. Before it, the device reads sector 1 of
  // track 0/0 with its own detection.
  virtual DeviceResult SetGeometry(const MediaGeometry& geometry) = 0;
  // data holds run.count sectors.
  virtual DeviceResult Read(TrackAddress track, SectorRun run, std::span<std::uint8_t> data) = 0;
  virtual DeviceResult Write(TrackAddress track, SectorRun run, std::span<const std::uint8_t> data) = 0;
  // Reads the sectors back without keeping them.
  virtual DeviceResult Verify(TrackAddress track, SectorRun run) = 0;
  // Lays the track out anew with these sectors, in this order.
  virtual DeviceResult Format(TrackAddress track, std::span<const AddressField> fields) = 0;
  // End of a disk operation: the drive goes back to the host as it was
  // (geometry back to detection, device closed, medium stored). An error
  // says what could not be given back.
  virtual DeviceResult Release() = 0;
};

}  // namespace kvx
