#pragma once
// A virtual floppy drive of one of the five types holding a SimulatedMedium,
// kept in a file (loaded at the first call of an operation, stored when the
// drive is released) or, for tests, in memory. It answers as a real drive
// does: no medium 80h, a new medium 06h once, write protection 03h, an
// unformatted track 02h, a missing sector 04h; faults can be injected. Every
// call is recorded with the vector and table in force.

#include "floppy/platform/DriveUnit.h"
#include "floppy/platform/SimulatedMedium.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace kvx {

struct SimulatedCall {
  std::string op;  // reset, read, write, verify, format, media, params
  bool dos = false;  // came through a DOS device-control call
  std::uint8_t head = 0, cylinder = 0, count = 0;
  std::uint8_t status = 0;
  RealAddress vector;
  std::optional<Ddpt> table;  // the program's table in force, none for the BIOS's
  std::vector<std::uint8_t> fields;  // format: the sector numbers asked for
};

class SimulatedDrive : public DriveUnit {
public:
  // A drive whose medium lives in the file at mediumPath (no file: no medium).
  SimulatedDrive(RealModeMemory& memory, std::uint8_t type, std::string mediumPath);
  // A drive with an in-memory medium (none when null).
  SimulatedDrive(RealModeMemory& memory, std::uint8_t type, std::shared_ptr<SimulatedMedium> medium = nullptr);

  // Puts another medium in (null: takes it out); the next call reports 06h.
  void Insert(std::shared_ptr<SimulatedMedium> medium);
  std::shared_ptr<SimulatedMedium> medium() const { return medium_; }
  // The next disk access reports a disk change.
  void SignalDiskChange() { changePending_ = true; }

  // Sector r of (cylinder, head) fails with status `times` times (-1 for
  // ever); r = 0 makes every call on the track fail.
  void InjectFault(std::uint8_t cylinder, std::uint8_t head, std::uint8_t r, std::uint8_t status, int times = -1);
  // The next `times` disk accesses fail with status.
  void FailNext(std::uint8_t status, int times = 1);

  std::vector<SimulatedCall> calls;
  int releases = 0;

  std::uint8_t Reset() override;
  std::uint8_t Type() override { return type_; }
  std::uint8_t ReadSectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                           std::uint8_t* buffer) override;
  std::uint8_t WriteSectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                            const std::uint8_t* buffer) override;
  std::uint8_t VerifySectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count) override;
  std::uint8_t FormatTrack(std::uint8_t head, std::uint8_t cylinder, std::uint8_t sectors,
                           const std::uint8_t* fields) override;
  std::uint8_t SetMediaType(std::uint8_t highestCylinder, std::uint8_t sectors) override;
  DosResult ReadTrack(const IoctlTrackBlock& block) override;
  DosResult WriteTrack(const IoctlTrackBlock& block) override;
  DosResult VerifyTrack(const IoctlTrackBlock& block) override;
  DosResult FormatTrackDos(const IoctlTrackBlock& block) override;
  std::string Problem() override;
  std::string Release() override;
  std::string Describe() override;

  // Highest cylinder + 1 the heads reach, and the most sectors per track
  // the drive's densities allow.
  std::uint8_t CylinderReach() const { return type_ == 1 ? 44 : SimulatedMedium::kMaxCylinders; }
  std::uint8_t SectorReach() const;

protected:
  std::uint8_t ApplyDeviceParams(const std::uint8_t* block) override;

private:
  enum class Access { Read, Write, Verify };
  std::uint8_t Transfer(Access access, std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                        std::uint8_t* in, const std::uint8_t* out);
  // The medium for a disk access, or the status that stops it.
  std::uint8_t Reach(SimulatedMedium*& medium);
  std::uint8_t TakeFault(std::uint8_t cylinder, std::uint8_t head, std::uint8_t r);
  std::uint8_t Record(SimulatedCall call);

  std::uint8_t type_;
  std::string path_;  // empty: in-memory medium
  std::shared_ptr<SimulatedMedium> medium_;
  bool loaded_ = false;
  bool dirty_ = false;
  std::optional<std::uint32_t> lastSerial_;  // 0: seen without a medium
  bool changePending_ = false;
  bool dos_ = false;
  std::map<std::tuple<int, int, int>, std::pair<std::uint8_t, int>> faults_;
  std::uint8_t failStatus_ = 0;
  int failTimes_ = 0;
  std::string loadError_;
};

}  // namespace kvx
