#pragma once
// One disk operation's hold on a drive: the drive's type and DOS parameters,
// the transfer block, and the program's diskette parameter table, which is
// installed behind vector 1Eh around each call and taken out after it. The
// track operations repeat a failed call once (06h always, others under
// AutoRetry) and report a DiskStatus. Closing gives everything back; the
// destructor closes on every path.

#include "floppy/DiskStatus.h"
#include "floppy/DriveSystem.h"
#include "floppy/ParameterBlock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kvx {

class DriveContext {
public:
  explicit DriveContext(DriveSystem& system);
  ~DriveContext();
  DriveContext(const DriveContext&) = delete;
  DriveContext& operator=(const DriveContext&) = delete;

  static constexpr std::uint8_t kCurrentDrive = 0xFF;

  // Takes the drive (0xFF: keeps the current one). Always true.
  bool Open(std::uint8_t drive);
  // Gives the drive back: its DOS parameters, vector 1Eh, the table and
  // transfer blocks. Empty, or why the host could not take the drive back.
  std::string Close();

  // count sectors of a track, from sector 1. True when the status is 0.
  bool ReadTrack(DiskStatus& status, std::uint8_t* buffer, std::uint8_t count, std::uint8_t cylinder,
                 std::uint8_t head);
  bool WriteTrack(DiskStatus& status, const std::uint8_t* buffer, std::uint8_t count, std::uint8_t cylinder,
                  std::uint8_t head);
  bool VerifyTrack(DiskStatus& status, const std::uint8_t* buffer, std::uint8_t count, std::uint8_t cylinder,
                   std::uint8_t head);
  // Reads the track back and compares it with buffer: 100h when they differ.
  bool CompareTrack(DiskStatus& status, const std::uint8_t* buffer, std::uint8_t count, std::uint8_t cylinder,
                    std::uint8_t head);
  bool FormatTrack(DiskStatus& status, std::uint8_t sectors, std::uint8_t cylinder, std::uint8_t head);
  // Sector 1 of cylinder 0, head 0; its parameter block into `block`.
  bool ReadBootSector(DiskStatus& status, ParameterBlock& block);
  // Whether the disk's file system has every cluster free.
  bool CheckDiskEmpty(DiskStatus& status, bool& empty);

  // Makes `table` the one installed around every later call.
  void LoadTable(const Ddpt& table);
  bool tableLoaded() const { return tableLoaded_; }
  // Installs the loaded table for the length of a scope.
  class TableInstalled {
  public:
    explicit TableInstalled(DriveContext& context) : context_(context) { context_.InstallTable(); }
    ~TableInstalled() { context_.RestoreVector(); }
    TableInstalled(const TableInstalled&) = delete;
    TableInstalled& operator=(const TableInstalled&) = delete;

  private:
    DriveContext& context_;
  };

  DriveSystem& system() { return system_; }
  const DriveSystem& system() const { return system_; }
  DriveServices& services() { return system_.services; }
  std::uint8_t drive() const { return drive_; }
  std::uint16_t driveType() const { return driveType_; }
  // The DOS device-parameter buffer: working block (1024 bytes) then the
  // drive's own block as found at Open; null on the BIOS path.
  std::uint8_t* deviceParams() { return deviceParams_.get(); }

  std::uint16_t fitness = 0;        // of the format last set up
  ParameterBlock parameters;        // of that format

private:
  void InstallTable();
  void RestoreVector();
  // A transfer block of `size` bytes holding a copy of `in` (if given);
  // null when none could be had (the call then uses the caller's buffer).
  std::uint8_t* BeginTransfer(std::uint32_t size, const std::uint8_t* in);
  void EndTransfer(std::uint8_t* out, std::uint32_t size);
  void ReleaseTransfer();
  bool UseDos(bool bootSectorRead) const;
  enum class Op { Read, Write, Verify };
  bool Track(Op op, DiskStatus& status, std::uint8_t* in, const std::uint8_t* out, std::uint8_t count,
             std::uint8_t cylinder, std::uint8_t head);

  DriveSystem& system_;
  bool open_ = false;
  std::uint8_t drive_ = 0;
  std::uint16_t driveType_ = 0;
  std::unique_ptr<std::uint8_t[]> deviceParams_;
  ConventionalBlock transfer_;
  bool holdsTransfer_ = false;
  ConventionalBlock table_;
  bool tableLoaded_ = false;
  bool tableInstalled_ = false;
  RealAddress savedVector_;
};

inline constexpr std::size_t kDeviceParamsBuffer = 3072;

}  // namespace kvx
