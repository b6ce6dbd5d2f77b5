#include "floppy/platform/LinuxFloppyDrive.h"

#include "floppy/DiskStatus.h"
#include "floppy/FormatFitness.h"

#include <gtest/gtest.h>

#include <linux/fdreg.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace kvx::test {
namespace {

// The floppy driver as the backend sees it, with answers set by each test.
class FakeDriver : public FloppyDeviceCalls {
public:
  int openError = 0;          // errno of every open
  int openWriteError = 0;     // errno of read-write opens only
  int statError = 0;
  bool blockDevice = true;
  signed char cmos = 4;
  unsigned long stateFlags = FD_DISK_WRITABLE;
  int generation = 1;
  int readError = 0, writeError = 0, syncError = 0, formatError = 0, setError = 0;
  bool raw = false;
  unsigned char rawReply[3] = {0, 0, 0};
  unsigned rawFlagsOut = 0;

  std::vector<unsigned long> ioctls;
  std::vector<floppy_struct> set;
  std::vector<format_descr> formatted;
  std::vector<floppy_raw_cmd> rawCommands;
  std::vector<std::uint8_t> rawFields;
  std::vector<long long> readOffsets, writeOffsets;
  std::vector<int> openFlags;
  int open = 0;

  int Open(const std::string&, int flags) override {
    openFlags.push_back(flags);
    if (openError) return -openError;
    if (openWriteError && (flags & O_ACCMODE) == O_RDWR) return -openWriteError;
    ++open;
    return 7;
  }
  void Close(int) override { --open; }
  bool emptyCountsChanges = false;  // an empty drive: every look counts a change
  int Ioctl(int, unsigned long request, void* argument) override {
    ioctls.push_back(request);
    if (request == FDPOLLDRVSTAT && emptyCountsChanges) ++generation;
    if (request == FDGETDRVPRM) {
      static_cast<floppy_drive_params*>(argument)->cmos = cmos;
    } else if (request == FDPOLLDRVSTAT) {
      auto* state = static_cast<floppy_drive_struct*>(argument);
      state->flags = stateFlags;
      state->generation = generation;
    } else if (request == FDSETPRM) {
      if (setError) return -setError;
      set.push_back(*static_cast<floppy_struct*>(argument));
    } else if (request == FDFMTBEG) {
      if (formatError) return -formatError;
    } else if (request == FDFMTTRK) {
      formatted.push_back(*static_cast<format_descr*>(argument));
    } else if (request == FDRAWCMD) {
      if (!raw) return -EOPNOTSUPP;
      auto* cmd = static_cast<floppy_raw_cmd*>(argument);
      rawCommands.push_back(*cmd);
      if (cmd->cmd[0] == FD_FORMAT) {
        auto* fields = static_cast<std::uint8_t*>(cmd->data);
        rawFields.assign(fields, fields + cmd->length);
        cmd->reply_count = 7;
        std::memcpy(cmd->reply, rawReply, 3);
        cmd->flags |= rawFlagsOut;
      }
    }
    return 0;
  }
  long Pread(int, void* buffer, std::size_t bytes, long long offset) override {
    readOffsets.push_back(offset);
    if (readError) return -readError;
    std::memset(buffer, static_cast<int>(offset / 512 & 0xFF), bytes);
    return static_cast<long>(bytes);
  }
  long Pwrite(int, const void*, std::size_t bytes, long long offset) override {
    writeOffsets.push_back(offset);
    return writeError ? -writeError : static_cast<long>(bytes);
  }
  int Fsync(int) override { return -syncError; }
  int Stat(const std::string&, unsigned& minor, bool& block) override {
    minor = 1;
    block = blockDevice;
    return -statError;
  }
  int Count(unsigned long request) const { return static_cast<int>(std::count(ioctls.begin(), ioctls.end(), request)); }
};

// The geometry the drive logic gives a drive of this type for a format.
MediaGeometry GeometryFor(std::uint8_t type, unsigned cylinders, unsigned sectors, bool ownTable = false) {
  ParameterBlock block;
  boot::Put16(block.bytes.data(), ParameterBlock::kBytesPerSector, 512);
  boot::Put16(block.bytes.data(), ParameterBlock::kTotalSectors, static_cast<std::uint16_t>(cylinders * sectors * 2));
  boot::Put16(block.bytes.data(), ParameterBlock::kSectorsPerTrack, static_cast<std::uint16_t>(sectors));
  boot::Put16(block.bytes.data(), ParameterBlock::kHeads, 2);
  return MediaGeometryFor(type, block, ownTable);
}
const MediaGeometry k144 = GeometryFor(4, 80, 18);

DiskStatus Bios(const DeviceResult& result) { return StatusFor(result, CallPath::Bios); }

class LinuxFloppyTest : public testing::Test {
protected:
  FakeDriver driver;
  std::unique_ptr<LinuxFloppyDrive> drive = std::make_unique<LinuxFloppyDrive>("/dev/fd1", driver);
  std::uint8_t buffer[21 * 512] = {};
};

TEST_F(LinuxFloppyTest, DriveTypeFromTheDriversCmosType) {
  const std::pair<signed char, std::uint8_t> table[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 5}};
  for (auto [cmos, type] : table) {
    FakeDriver d;
    d.cmos = cmos;
    LinuxFloppyDrive unit("/dev/fd0", d);
    EXPECT_EQ(unit.Identify().type, type) << int(cmos);
    EXPECT_EQ(d.open, 0) << "closed again";
  }
  FakeDriver missing;
  missing.openError = ENXIO;
  EXPECT_EQ(LinuxFloppyDrive("/dev/fd0", missing).Identify().type, 0);
}

TEST_F(LinuxFloppyTest, DriverResultsBecomeBiosStatuses) {
  struct Case {
    const char* what;
    int openError, openWriteError, readError, writeError, syncError, formatError;
    unsigned long flags;
    char op;  // r read, w write, f format
    std::uint8_t expected;
  };
  const Case cases[] = {
      {"read ok", 0, 0, 0, 0, 0, 0, FD_DISK_WRITABLE, 'r', 0x00},
      {"no disk", 0, 0, EIO, 0, 0, 0, FD_DISK_CHANGED | FD_VERIFY, 'r', 0x80},
      {"bad sector", 0, 0, EIO, 0, 0, 0, FD_DISK_WRITABLE, 'r', 0x10},
      {"beyond the geometry", 0, 0, EINVAL, 0, 0, 0, 0, 'r', 0x04},
      {"no device", ENXIO, 0, 0, 0, 0, 0, 0, 'r', 0x80},
      {"read-only access", 0, EACCES, 0, 0, 0, 0, 0, 'r', 0x00},
      {"read-only access, write", 0, EACCES, 0, 0, 0, 0, 0, 'w', 0x03},
      {"protected at write", 0, 0, 0, EIO, 0, 0, 0, 'w', 0x03},
      {"protected at fsync", 0, 0, 0, 0, EIO, 0, 0, 'w', 0x03},
      {"write error", 0, 0, 0, EIO, 0, 0, FD_DISK_WRITABLE, 'w', 0x10},
      {"protected at format", 0, 0, 0, 0, 0, EROFS, 0, 'f', 0x03},
      {"format without disk", 0, 0, 0, 0, 0, EROFS, FD_DISK_CHANGED, 'f', 0x80},
      {"format while busy", 0, 0, 0, 0, 0, EBUSY, FD_DISK_WRITABLE, 'f', 0x20},
  };
  for (const Case& c : cases) {
    FakeDriver d;
    d.openError = c.openError;
    d.openWriteError = c.openWriteError;
    d.readError = c.readError;
    d.writeError = c.writeError;
    d.syncError = c.syncError;
    d.formatError = c.formatError;
    d.stateFlags = c.flags;
    LinuxFloppyDrive unit("/dev/fd0", d);
    unit.SetGeometry(k144);
    const AddressField fields[18] = {};
    DiskStatus status = 0xFF;
    if (c.op == 'r') status = Bios(unit.Read({3, 1}, {1, 18}, buffer));
    if (c.op == 'w') status = Bios(unit.Write({3, 1}, {1, 18}, buffer));
    if (c.op == 'f') status = Bios(unit.Format({3, 1}, fields));
    EXPECT_EQ(status, c.expected) << c.what;
  }
}

TEST_F(LinuxFloppyTest, ADiskChangeIsReportedOnceAndTheMediaSetAgain) {
  ASSERT_EQ(Bios(drive->SetGeometry(k144)), 0u);
  ASSERT_EQ(Bios(drive->Read({1, 0}, {1, 18}, buffer)), 0u);
  EXPECT_EQ(driver.set.size(), 1u);
  driver.generation = 2;
  EXPECT_EQ(Bios(drive->Read({1, 0}, {1, 18}, buffer)), 0x06u);
  EXPECT_EQ(Bios(drive->Read({1, 0}, {1, 18}, buffer)), 0u);
  EXPECT_EQ(driver.set.size(), 2u) << "FDSETPRM lasts only until the change";

  // Taking the disk out: no floppy, not a change, however often one looks.
  driver.stateFlags = FD_DISK_CHANGED | FD_VERIFY;
  driver.emptyCountsChanges = true;
  driver.readError = EIO;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Bios(drive->Read({0, 0}, {1, 1}, buffer)), 0x80u);
  // An empty drive has no capacity: a read that ends at once.
  driver.readError = 0;
  struct NoCapacity : FakeDriver {
    long Pread(int, void*, std::size_t, long long) override { return 0; }
  } none;
  none.stateFlags = FD_DISK_CHANGED;
  EXPECT_EQ(Bios(LinuxFloppyDrive("/dev/fd0", none).Read({0, 0}, {1, 1}, buffer)), 0x80u);
}

TEST_F(LinuxFloppyTest, WhatIsInTheDriveComesFromTheDrivesStatus) {
  struct Case {
    int openError;
    unsigned long flags;
    bool present, writeProtected;
  };
  const Case cases[] = {{0, FD_DISK_WRITABLE, true, false},
                        {0, 0, true, true},
                        {ENXIO, FD_DISK_CHANGED | FD_VERIFY, false, false}};
  for (const Case& c : cases) {
    driver.openError = c.openError;
    driver.stateFlags = c.flags;
    driver.openFlags.clear();
    const MediumState state = drive->Medium();
    EXPECT_EQ(state.present, c.present) << c.flags;
    EXPECT_EQ(state.writeProtected, c.writeProtected) << c.flags;
    EXPECT_FALSE(state.changed);
    EXPECT_EQ(driver.open, 0) << "closed again";
    ASSERT_EQ(driver.openFlags.size(), 1u);
    EXPECT_EQ(driver.openFlags[0] & O_NDELAY, 0) << "the driver looks for a disk";
  }
  driver.openError = 0;
  // A change seen by a look is still reported by the next access.
  driver.stateFlags = FD_DISK_WRITABLE;
  ASSERT_EQ(Bios(drive->Read({0, 0}, {1, 1}, buffer)), 0u);
  driver.generation = 5;
  EXPECT_TRUE(drive->Medium().changed);
  EXPECT_EQ(Bios(drive->Read({0, 0}, {1, 1}, buffer)), 0x06u);
  EXPECT_FALSE(drive->Medium().changed);
}

TEST_F(LinuxFloppyTest, MediaParametersPerFormatAndDrive) {
  struct Case {
    std::uint8_t type;
    unsigned cylinders, sectors;
    unsigned rate, stretch, gap, fmtGap;
  };
  const Case cases[] = {
      {4, 80, 18, 0x00, 0, 0x1B, 0x6C}, {4, 80, 9, 0x02, 0, 0x2A, 0x50},  {2, 80, 15, 0x00, 0, 0x1B, 0x54},
      {2, 40, 9, 0x01, 1, 0x2A, 0x50},  {1, 40, 9, 0x02, 0, 0x2A, 0x50},  {5, 80, 36, 0x43, 0, 0x1B, 0x54},
      {3, 80, 9, 0x02, 0, 0x2A, 0x50},
  };
  for (const Case& c : cases) {
    const floppy_struct f = MediaParameters(c.type, GeometryFor(c.type, c.cylinders, c.sectors));
    EXPECT_EQ(f.size, c.cylinders * c.sectors * 2);
    EXPECT_EQ(f.rate, c.rate) << int(c.type) << " " << c.sectors;
    EXPECT_EQ(f.stretch, c.stretch);
    EXPECT_EQ(f.gap, c.gap);
    EXPECT_EQ(f.fmt_gap, c.fmtGap);
  }
  EXPECT_EQ(MediaParameters(4, GeometryFor(4, 82, 21, /*ownTable=*/true)).fmt_gap, 0x0C);

  // The driver gets the format's exact geometry; tracks lie where it puts them.
  ASSERT_EQ(Bios(drive->SetGeometry(GeometryFor(4, 82, 21))), 0u);
  EXPECT_EQ(driver.set.back().sect, 21u);
  EXPECT_EQ(driver.set.back().track, 82u);
  ASSERT_EQ(Bios(drive->Read({81, 1}, {1, 21}, buffer)), 0u);
  EXPECT_EQ(driver.set.back().sect, 21u);
  EXPECT_EQ(driver.set.back().track, 82u);
  EXPECT_EQ(driver.readOffsets.back(), (81LL * 2 + 1) * 21 * 512);
  EXPECT_EQ(buffer[0], ((81 * 2 + 1) * 21) & 0xFF);
  EXPECT_GE(driver.Count(FDFLUSH), 1) << "reads go past the driver's cache";
}

TEST_F(LinuxFloppyTest, TheBootSectorIsReadWithTheDriversOwnDetection) {
  ASSERT_EQ(Bios(drive->Read({0, 0}, {1, 1}, buffer)), 0u);
  EXPECT_TRUE(driver.set.empty());
  EXPECT_EQ(driver.readOffsets.back(), 0);
  EXPECT_NE(driver.openFlags.at(0) & O_DIRECT, 0);
  EXPECT_NE(driver.openFlags.at(0) & O_NDELAY, 0);
}

TEST_F(LinuxFloppyTest, TheGeometryGoesToTheDriverAndReleaseGivesTheDriveBack) {
  ParameterBlock block;  // 3400 sectors of 21 per track: 80 whole cylinders
  boot::Put16(block.bytes.data(), ParameterBlock::kBytesPerSector, 512);
  boot::Put16(block.bytes.data(), ParameterBlock::kTotalSectors, 3400);
  boot::Put16(block.bytes.data(), ParameterBlock::kSectorsPerTrack, 21);
  boot::Put16(block.bytes.data(), ParameterBlock::kHeads, 2);
  ASSERT_EQ(Bios(drive->SetGeometry(MediaGeometryFor(4, block, false))), 0u);
  EXPECT_EQ(driver.set.back().sect, 21u);
  EXPECT_EQ(driver.set.back().track, 80u);
  EXPECT_EQ(drive->Release(), DeviceResult{});
  EXPECT_EQ(driver.Count(FDCLRPRM), 1);
  EXPECT_EQ(driver.open, 0);
  // Nothing set, nothing to clear.
  drive->Read({0, 0}, {1, 1}, buffer);
  drive->Release();
  EXPECT_EQ(driver.Count(FDCLRPRM), 1);
  EXPECT_EQ(driver.open, 0);
  // A geometry the driver refuses.
  driver.setError = EINVAL;
  EXPECT_EQ(drive->SetGeometry(k144).status, DeviceStatus::NotSupported);
  drive->Release();
}

TEST_F(LinuxFloppyTest, FormatsThroughTheDriverUnlessRawCommandsAreOffered) {
  AddressField fields[18];
  for (int i = 0; i < 18; ++i) fields[i] = {7, 1, static_cast<std::uint8_t>(18 - i), 2};
  ASSERT_EQ(Bios(drive->SetGeometry(k144)), 0u);
  ASSERT_EQ(Bios(drive->Format({7, 1}, fields)), 0u);
  ASSERT_EQ(driver.formatted.size(), 1u);
  EXPECT_EQ(driver.formatted[0].head, 1u);
  EXPECT_EQ(driver.formatted[0].track, 7u);
  EXPECT_EQ(driver.Count(FDFMTBEG), 1);
  EXPECT_EQ(driver.Count(FDFMTEND), 1);
  drive->Format({8, 0}, fields);
  EXPECT_EQ(driver.Count(FDRAWCMD), 1) << "asked once";
  EXPECT_EQ(drive->Format({8, 0}, {fields, 9}).status, DeviceStatus::NotSupported)
      << "the driver lays out the geometry's sectors only";

  FakeDriver rawDriver;
  rawDriver.raw = true;
  LinuxFloppyDrive rawDrive("/dev/fd1", rawDriver);
  ASSERT_EQ(Bios(rawDrive.SetGeometry(k144)), 0u);
  ASSERT_EQ(Bios(rawDrive.Format({7, 1}, fields)), 0u);
  ASSERT_EQ(rawDriver.rawCommands.size(), 2u);
  const floppy_raw_cmd& cmd = rawDriver.rawCommands[1];
  EXPECT_EQ(cmd.cmd[0], FD_FORMAT);
  EXPECT_EQ(cmd.cmd[1], (1 << 2) | 1) << "head 1, unit 1";
  EXPECT_EQ(cmd.cmd[3], 18);
  EXPECT_EQ(cmd.cmd[4], 0x6C);
  EXPECT_EQ(cmd.track, 7);
  std::vector<std::uint8_t> expected;
  for (const AddressField& f : fields) expected.insert(expected.end(), {f.cylinder, f.head, f.sector, f.sizeCode});
  EXPECT_EQ(rawDriver.rawFields, expected);
  EXPECT_TRUE(rawDriver.formatted.empty());
  rawDriver.rawReply[0] = 0x40, rawDriver.rawReply[1] = ST1_WP;
  EXPECT_EQ(Bios(rawDrive.Format({7, 1}, fields)), 0x03u);
  rawDriver.rawReply[0] = rawDriver.rawReply[1] = 0;
  rawDriver.rawFlagsOut = FD_RAW_HARDFAILURE;
  EXPECT_EQ(Bios(rawDrive.Format({7, 1}, fields)), 0x80u);
}

TEST(ControllerResult, StatusBytesMapToBiosStatuses) {
  struct Case {
    std::uint8_t st0, st1, st2, status;
  };
  const Case cases[] = {{0x00, 0, 0, 0x00},    {0x50, 0, 0, 0x40},         {0x48, 0, 0, 0x80},
                        {0x80, 0, 0, 0x20},    {0x40, ST1_MAM, 0, 0x02},   {0x40, ST1_WP, 0, 0x03},
                        {0x40, ST1_ND, 0, 0x04}, {0x40, ST1_EOC, 0, 0x04}, {0x40, ST1_OR, 0, 0x08},
                        {0x40, ST1_CRC, 0, 0x10}, {0x40, 0, ST2_MAM, 0x02}, {0x40, 0, ST2_CRC, 0x10},
                        {0x40, 0, ST2_WC, 0x04}, {0x40, 0, ST2_BC, 0x04},  {0x40, 0, 0, 0x20}};
  for (const Case& c : cases)
    EXPECT_EQ(Bios(StatusFromControllerResult(c.st0, c.st1, c.st2)), c.status)
        << std::hex << int(c.st0) << " " << int(c.st1) << " " << int(c.st2);
}

TEST_F(LinuxFloppyTest, ProblemsAreSaidPlainly) {
  struct Case {
    int statError, openError;
    bool block;
    signed char cmos;
    const char* words;
  };
  const Case cases[] = {{ENOENT, 0, true, 4, "there is no device /dev/fd0"},
                        {0, EACCES, true, 4, "no permission to use /dev/fd0"},
                        {0, 0, false, 4, "not a block device"},
                        {0, ENXIO, true, 4, "no floppy drive answers at /dev/fd0"},
                        {0, 0, true, 0, "names no floppy drive"},
                        {0, 0, true, 4, ""}};
  for (const Case& c : cases) {
    FakeDriver d;
    d.statError = c.statError;
    d.openError = c.openError;
    d.blockDevice = c.block;
    d.cmos = c.cmos;
    LinuxFloppyDrive unit("/dev/fd0", d);
    const std::string problem = unit.Identify().problem;
    if (*c.words == 0) EXPECT_EQ(problem, "");
    else EXPECT_NE(problem.find(c.words), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace kvx::test
