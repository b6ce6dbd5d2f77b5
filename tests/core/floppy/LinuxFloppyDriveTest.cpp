#include "floppy/platform/LinuxFloppyDrive.h"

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

class LinuxFloppyTest : public testing::Test {
protected:
  RealModeMemory memory;
  FakeDriver driver;
  std::unique_ptr<LinuxFloppyDrive> drive = std::make_unique<LinuxFloppyDrive>(memory, "/dev/fd1", driver);
  std::uint8_t buffer[21 * 512] = {};
};

TEST_F(LinuxFloppyTest, DriveTypeFromTheDriversCmosType) {
  const std::pair<signed char, std::uint8_t> table[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 5}};
  for (auto [cmos, type] : table) {
    FakeDriver d;
    d.cmos = cmos;
    LinuxFloppyDrive unit(memory, "/dev/fd0", d);
    EXPECT_EQ(unit.Type(), type) << int(cmos);
  }
  FakeDriver missing;
  missing.openError = ENXIO;
  EXPECT_EQ(LinuxFloppyDrive(memory, "/dev/fd0", missing).Type(), 0);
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
    LinuxFloppyDrive unit(memory, "/dev/fd0", d);
    std::uint8_t status = 0xFF;
    if (c.op == 'r') status = unit.ReadSectors(1, 3, 18, buffer);
    if (c.op == 'w') status = unit.WriteSectors(1, 3, 18, buffer);
    if (c.op == 'f') status = unit.FormatTrack(1, 3, 18, buffer);
    EXPECT_EQ(status, c.expected) << c.what;
  }
}

TEST_F(LinuxFloppyTest, ADiskChangeIsReportedOnceAndTheMediaSetAgain) {
  ASSERT_EQ(drive->SetMediaType(79, 18), 0);
  ASSERT_EQ(drive->ReadSectors(0, 1, 18, buffer), 0);
  EXPECT_EQ(driver.set.size(), 1u);
  driver.generation = 2;
  EXPECT_EQ(drive->ReadSectors(0, 1, 18, buffer), 0x06);
  EXPECT_EQ(drive->ReadSectors(0, 1, 18, buffer), 0);
  EXPECT_EQ(driver.set.size(), 2u) << "FDSETPRM lasts only until the change";

  // Taking the disk out: no floppy, not a change, however often one looks.
  driver.stateFlags = FD_DISK_CHANGED | FD_VERIFY;
  driver.emptyCountsChanges = true;
  driver.readError = EIO;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(drive->ReadSectors(0, 0, 1, buffer), 0x80);
  // An empty drive has no capacity: a read that ends at once.
  driver.readError = 0;
  struct NoCapacity : FakeDriver {
    long Pread(int, void*, std::size_t, long long) override { return 0; }
  } none;
  none.stateFlags = FD_DISK_CHANGED;
  EXPECT_EQ(LinuxFloppyDrive(memory, "/dev/fd0", none).ReadSectors(0, 0, 1, buffer), 0x80);
}

TEST_F(LinuxFloppyTest, MediaParametersPerFormatAndDrive) {
  struct Case {
    std::uint8_t type;
    MediaGeometry geometry;
    unsigned rate, stretch, gap, fmtGap;
  };
  const Case cases[] = {
      {4, {80, 18, 2}, 0x00, 0, 0x1B, 0x6C}, {4, {80, 9, 2}, 0x02, 0, 0x2A, 0x50},
      {2, {80, 15, 2}, 0x00, 0, 0x1B, 0x54}, {2, {40, 9, 2}, 0x01, 1, 0x2A, 0x50},
      {1, {40, 9, 2}, 0x02, 0, 0x2A, 0x50},  {5, {80, 36, 2}, 0x43, 0, 0x1B, 0x54},
      {3, {80, 9, 2}, 0x02, 0, 0x2A, 0x50},
  };
  for (const Case& c : cases) {
    const floppy_struct f = MediaParameters(c.type, c.geometry, std::nullopt);
    EXPECT_EQ(f.size, c.geometry.cylinders * c.geometry.sectors * 2);
    EXPECT_EQ(f.rate, c.rate) << int(c.type) << " " << c.geometry.sectors;
    EXPECT_EQ(f.stretch, c.stretch);
    EXPECT_EQ(f.gap, c.gap);
    EXPECT_EQ(f.fmt_gap, c.fmtGap);
  }
  const Ddpt table{0xDF, 0x02, 0x25, 0x02, 0x15, 0x02, 0xFF, 0x0C, 0xF6, 0x0F, 0x08};
  EXPECT_EQ(MediaParameters(4, {82, 21, 2}, table).fmt_gap, 0x0C);

  // The media call announces a class; a whole track of another size sets its own count.
  ASSERT_EQ(drive->SetMediaType(79, 18), 0);
  EXPECT_EQ(driver.set.back().sect, 18u);
  EXPECT_EQ(driver.set.back().track, 80u);
  ASSERT_EQ(drive->ReadSectors(1, 81, 21, buffer), 0);
  EXPECT_EQ(driver.set.back().sect, 21u);
  EXPECT_EQ(driver.set.back().track, 82u);
  EXPECT_EQ(driver.readOffsets.back(), (81LL * 2 + 1) * 21 * 512);
  EXPECT_EQ(buffer[0], ((81 * 2 + 1) * 21) & 0xFF);
  EXPECT_GE(driver.Count(FDFLUSH), 1) << "reads go past the driver's cache";
}

TEST_F(LinuxFloppyTest, TheBootSectorIsReadWithTheDriversOwnDetection) {
  ASSERT_EQ(drive->ReadSectors(0, 0, 1, buffer), 0);
  EXPECT_TRUE(driver.set.empty());
  EXPECT_EQ(driver.readOffsets.back(), 0);
  EXPECT_NE(driver.openFlags.at(0) & O_DIRECT, 0);
  EXPECT_NE(driver.openFlags.at(0) & O_NDELAY, 0);
}

TEST_F(LinuxFloppyTest, DeviceParametersGiveTheExactGeometryAndReleaseGivesTheDriveBack) {
  std::uint8_t block[devparams::kBytes] = {};
  block[devparams::kSpecial] = devparams::kUseCurrentBpb | devparams::kSameSizeSectors;
  std::uint8_t* bpb = block + devparams::kBpb;
  bpb[0x00] = 0x00, bpb[0x01] = 0x02;  // 512 bytes per sector
  bpb[0x08] = 0x48, bpb[0x09] = 0x0D;  // 3400 sectors
  bpb[0x0D] = 21;
  bpb[0x0F] = 2;
  ASSERT_TRUE(drive->SetDeviceParams(block).ok);
  EXPECT_EQ(driver.set.back().sect, 21u);
  EXPECT_EQ(driver.set.back().track, 80u);
  EXPECT_EQ(drive->Release(), "");
  EXPECT_EQ(driver.Count(FDCLRPRM), 1);
  EXPECT_EQ(driver.open, 0);
  // Nothing set, nothing to clear.
  drive->ReadSectors(0, 0, 1, buffer);
  drive->Release();
  EXPECT_EQ(driver.Count(FDCLRPRM), 1);
  EXPECT_EQ(driver.open, 0);
}

TEST_F(LinuxFloppyTest, FormatsThroughTheDriverUnlessRawCommandsAreOffered) {
  std::uint8_t fields[18 * 4];
  for (int i = 0; i < 18; ++i) fields[4 * i] = 7, fields[4 * i + 1] = 1, fields[4 * i + 2] = 18 - i, fields[4 * i + 3] = 2;
  ASSERT_EQ(drive->FormatTrack(1, 7, 18, fields), 0);
  ASSERT_EQ(driver.formatted.size(), 1u);
  EXPECT_EQ(driver.formatted[0].head, 1u);
  EXPECT_EQ(driver.formatted[0].track, 7u);
  EXPECT_EQ(driver.Count(FDFMTBEG), 1);
  EXPECT_EQ(driver.Count(FDFMTEND), 1);
  drive->FormatTrack(0, 8, 18, fields);
  EXPECT_EQ(driver.Count(FDRAWCMD), 1) << "asked once";

  FakeDriver rawDriver;
  rawDriver.raw = true;
  LinuxFloppyDrive rawDrive(memory, "/dev/fd1", rawDriver);
  ASSERT_EQ(rawDrive.FormatTrack(1, 7, 18, fields), 0);
  ASSERT_EQ(rawDriver.rawCommands.size(), 2u);
  const floppy_raw_cmd& cmd = rawDriver.rawCommands[1];
  EXPECT_EQ(cmd.cmd[0], FD_FORMAT);
  EXPECT_EQ(cmd.cmd[1], (1 << 2) | 1) << "head 1, unit 1";
  EXPECT_EQ(cmd.cmd[3], 18);
  EXPECT_EQ(cmd.cmd[4], 0x6C);
  EXPECT_EQ(cmd.track, 7);
  EXPECT_EQ(rawDriver.rawFields, std::vector<std::uint8_t>(fields, fields + sizeof fields));
  EXPECT_TRUE(rawDriver.formatted.empty());
  rawDriver.rawReply[0] = 0x40, rawDriver.rawReply[1] = ST1_WP;
  EXPECT_EQ(rawDrive.FormatTrack(1, 7, 18, fields), 0x03);
  rawDriver.rawReply[0] = rawDriver.rawReply[1] = 0;
  rawDriver.rawFlagsOut = FD_RAW_HARDFAILURE;
  EXPECT_EQ(rawDrive.FormatTrack(1, 7, 18, fields), 0x80);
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
    EXPECT_EQ(StatusFromControllerResult(c.st0, c.st1, c.st2), c.status)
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
    LinuxFloppyDrive unit(memory, "/dev/fd0", d);
    const std::string problem = unit.Problem();
    if (*c.words == 0) EXPECT_EQ(problem, "");
    else EXPECT_NE(problem.find(c.words), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace kvx::test
