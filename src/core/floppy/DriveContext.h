#pragma once
// One disk operation's hold on a drive. Each track operation takes the path
// the settings choose, repeats a failed call at most once (a disk change at
// once on the Bios path, any failure under AutoRetry) and reports the
// DiskStatus people see. Closing gives the drive back; the destructor
// closes on every path.

#include "floppy/DiskStatus.h"
#include "floppy/DriveSystem.h"
#include "floppy/ParameterBlock.h"

#include <cstdint>
#include <string>

namespace kvx {

class DriveContext {
public:
  explicit DriveContext(DriveSystem& system);
  ~DriveContext();
  DriveContext(const DriveContext&) = delete;
  DriveContext& operator=(const DriveContext&) = delete;

  static constexpr std::uint8_t kCurrentDrive = 0xFF;

  // Takes the drive (kCurrentDrive: keeps the current one). Always true.
  bool Open(std::uint8_t drive);
  // Gives the drive back. Empty, or why the host could not take it back.
  std::string Close();

  // count sectors of a track, from sector 1. True when the status is 0.
  bool ReadTrack(DiskStatus& status, std::uint8_t* buffer, std::uint8_t count, TrackAddress track);
  bool WriteTrack(DiskStatus& status, const std::uint8_t* buffer, std::uint8_t count, TrackAddress track);
  bool VerifyTrack(DiskStatus& status, std::uint8_t count, TrackAddress track);
  // Reads the track back and compares it with buffer: 100h when they differ.
  bool CompareTrack(DiskStatus& status, const std::uint8_t* buffer, std::uint8_t count, TrackAddress track);
  // Lays the track out with sectors 1..n in the drive's interleave order.
  bool FormatTrack(DiskStatus& status, std::uint8_t sectors, TrackAddress track);
  // Sector 1 of track 0/0; its parameter block into `block`.
  bool ReadBootSector(DiskStatus& status, ParameterBlock& block);
  // Whether the disk's file system has every cluster free.
  bool CheckDiskEmpty(DiskStatus& status, bool& empty);
  // Tells the drive the medium's geometry.
  bool SetGeometry(DiskStatus& status, const MediaGeometry& geometry);

  DriveSystem& system() { return system_; }
  const DriveSystem& system() const { return system_; }
  std::uint8_t drive() const { return drive_; }
  std::uint16_t driveType() const { return DriveType(system_, drive_); }

  std::uint16_t fitness = 0;  // of the format last set up
  ParameterBlock parameters;  // of that format

private:
  enum class Access { Read, Write, Verify };
  bool Transfer(Access access, DiskStatus& status, std::uint8_t* in, const std::uint8_t* out, std::uint8_t count,
                TrackAddress track);
  CallPath TransferPath(bool bootSectorRead) const;
  template <class Call>
  DiskStatus Run(CallPath path, Call call);

  DriveSystem& system_;
  bool open_ = false;
  std::uint8_t drive_ = 0;
  FloppyDevice* device_ = nullptr;
};

}  // namespace kvx
