#pragma once
// A virtual floppy drive of one of the five types holding a SimulatedMedium,
// kept in a file or, for tests, in memory. The file is the disk: every
// access looks at it as it is now (a medium put in, its protection changed
// or faults set by `kavornix-cli sim` count at once), and every change is
// stored in it before the call returns. It answers as a real drive does: no
// medium, a new medium as a disk change once, write protection, an
// unformatted track, a missing sector, and the medium's faults. Every call
// is recorded with the geometry in force.

#include "floppy/platform/FloppyDevice.h"
#include "floppy/platform/SimulatedMedium.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace kvx {

struct SimulatedCall {
  SimulatedCall(std::string op, TrackAddress track, std::uint8_t count)
      : op(std::move(op)), track(track), count(count) {}
  std::string op;  // read, write, verify, format, geometry
  TrackAddress track;
  std::uint8_t count = 0;  // sectors
  DeviceStatus status = DeviceStatus::Ok;
  std::optional<MediaGeometry> geometry;  // in force
  std::vector<std::uint8_t> fields;       // format: the sector numbers asked for
};

class SimulatedDrive : public FloppyDevice {
public:
  // A drive whose medium lives in the file at mediumPath (no file: no medium).
  SimulatedDrive(std::uint8_t type, std::string mediumPath);
  // A drive with an in-memory medium (none when null).
  explicit SimulatedDrive(std::uint8_t type, std::shared_ptr<SimulatedMedium> medium = {});

  // Puts another medium in (null: takes it out); the next access reports a change.
  void Insert(std::shared_ptr<SimulatedMedium> medium);
  std::shared_ptr<SimulatedMedium> medium() const { return medium_; }
  // Sector r of the track (0: the whole track) fails with status `times`
  // times (-1 for ever).
  void InjectFault(TrackAddress track, std::uint8_t r, DeviceStatus status, int times = -1);
  // The next `times` disk accesses fail with status.
  void FailNext(DeviceStatus status, int times = 1);
  // What SetGeometry put in force; none once released.
  const std::optional<MediaGeometry>& geometry() const { return geometry_; }

  std::vector<SimulatedCall> calls;
  int releases = 0;

  DriveIdentity Identify() override;
  MediumState Medium() override;
  DeviceResult SetGeometry(const MediaGeometry& geometry) override;
  DeviceResult Read(TrackAddress track, SectorRun run, std::span<std::uint8_t> data) override;
  DeviceResult Write(TrackAddress track, SectorRun run, std::span<const std::uint8_t> data) override;
  DeviceResult Verify(TrackAddress track, SectorRun run) override;
  DeviceResult Format(TrackAddress track, std::span<const AddressField> fields) override;
  DeviceResult Release() override;

  // Cylinders the heads reach, and the most sectors per track the drive's
  // densities allow.
  std::uint8_t CylinderReach() const { return type_ == 1 ? 44 : SimulatedMedium::kMaxCylinders; }
  std::uint8_t SectorReach() const;

private:
  enum class Access { Read, Write, Verify };
  DeviceResult Transfer(Access access, TrackAddress track, SectorRun run, std::uint8_t* in, const std::uint8_t* out);
  // Looks at the medium file as it is now.
  void Look();
  bool Present() const;
  // Another medium (or none) than at the last access.
  bool SwappedSinceLastAccess() const;
  // The medium for a disk access, or the status that stops it.
  DeviceResult Reach(SimulatedMedium*& medium);
  // What an access changed on the medium: one track in place, or more.
  enum class Change { None, Track, Medium };
  // Puts a change of the medium into its file.
  DeviceResult Store(Change change, TrackAddress track = {});
  // Stores what changed, then keeps the call with its result.
  DeviceResult Record(SimulatedCall call, DeviceResult result, Change change = Change::None);

  struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0, changed = 0;  // ns
    bool operator==(const FileStamp&) const = default;
  };
  // None when the file cannot be looked at (errno says why).
  static std::optional<FileStamp> StampOf(const std::string& path);

  std::uint8_t type_;
  std::string path_;  // empty: in-memory medium
  std::shared_ptr<SimulatedMedium> medium_;
  std::optional<FileStamp> stamp_;  // of the file medium_ came from; none: no file
  std::string loadError_;
  bool unsynced_ = false;  // stored since the last flush to the disk
  std::optional<std::uint32_t> lastSerial_;  // 0: seen without a medium
  bool changePending_ = false;
  std::optional<MediaGeometry> geometry_;
  DeviceStatus failStatus_ = DeviceStatus::Ok;
  int failTimes_ = 0;
};

}  // namespace kvx
