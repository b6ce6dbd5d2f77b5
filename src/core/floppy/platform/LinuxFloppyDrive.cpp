#include "floppy/platform/LinuxFloppyDrive.h"

#include "image/BootSectorLayout.h"

#include <linux/fdreg.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>

namespace kvx {

namespace {
constexpr std::uint32_t kSector = 512;
constexpr std::size_t kAlign = 4096;  // O_DIRECT buffers
constexpr std::uint8_t kAddressMarkNotFound = 0x02;
constexpr std::uint8_t kWriteProtected = 0x03;
constexpr std::uint8_t kSectorNotFound = 0x04;
constexpr std::uint8_t kDiskChanged = 0x06;
constexpr std::uint8_t kDmaOverrun = 0x08;
constexpr std::uint8_t kCrcError = 0x10;
constexpr std::uint8_t kControllerFailure = 0x20;
constexpr std::uint8_t kSeekFailed = 0x40;
constexpr std::uint8_t kNoDisk = 0x80;
constexpr std::uint8_t kMediaUnsupported = 0x0C;

struct FreeAligned {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<std::uint8_t, FreeAligned>;

AlignedBuffer AllocateAligned(std::size_t bytes) {
  const std::size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
  return AlignedBuffer(static_cast<std::uint8_t*>(std::aligned_alloc(kAlign, rounded)));
}

bool SameParameters(const floppy_struct& a, const floppy_struct& b) {
  return a.size == b.size && a.sect == b.sect && a.head == b.head && a.track == b.track && a.stretch == b.stretch &&
         a.gap == b.gap && a.rate == b.rate && a.spec1 == b.spec1 && a.fmt_gap == b.fmt_gap;
}
}  // namespace

floppy_struct MediaParameters(std::uint8_t driveType, const MediaGeometry& g, const std::optional<Ddpt>& table) {
  floppy_struct f{};
  f.sect = g.sectors;
  f.head = g.heads;
  f.track = g.cylinders;
  f.size = g.sectors * g.heads * g.cylinders;
  // 40-cylinder media in an 80-cylinder drive: every other track.
  f.stretch = (g.cylinders <= 44 && driveType != 1) ? FD_STRETCH : 0;
  const bool doubleDensity = g.sectors <= 11;
  const bool extraDensity = g.sectors > 21;
  // Data rate: 0 500 kb/s, 1 300 kb/s (DD media in a 1.2 MB drive), 2 250 kb/s, 0x43 1 Mb/s perpendicular.
  f.rate = extraDensity ? 0x43 : doubleDensity ? (driveType == 2 ? 0x01 : 0x02) : 0x00;
  f.gap = doubleDensity ? 0x2A : 0x1B;
  f.spec1 = table ? (*table)[0] : 0xDF;
  if (table) f.fmt_gap = (*table)[7];
  else f.fmt_gap = doubleDensity ? 0x50 : (g.sectors == 18 ? 0x6C : 0x54);
  return f;
}

std::uint8_t StatusFromControllerResult(std::uint8_t st0, std::uint8_t st1, std::uint8_t st2) {
  if (st0 & ST0_ECE) return kSeekFailed;
  if (st0 & ST0_NR) return kNoDisk;
  if (st1 & ST1_WP) return kWriteProtected;
  if ((st1 & ST1_MAM) || (st2 & ST2_MAM)) return kAddressMarkNotFound;
  if (st1 & ST1_CRC || st2 & ST2_CRC) return kCrcError;
  if (st1 & ST1_OR) return kDmaOverrun;
  if ((st1 & (ST1_ND | ST1_EOC)) || (st2 & (ST2_WC | ST2_BC))) return kSectorNotFound;
  if ((st0 & ST0_INTR) == 0x80) return kControllerFailure;  // invalid command
  if ((st0 & ST0_INTR) != 0) return kControllerFailure;
  return 0;
}

LinuxFloppyDrive::LinuxFloppyDrive(RealModeMemory& memory, std::string devicePath, FloppyDeviceCalls& calls)
    : DriveUnit(memory), path_(std::move(devicePath)), calls_(calls) {}

LinuxFloppyDrive::~LinuxFloppyDrive() { Release(); }

void LinuxFloppyDrive::CloseDevice() {
  if (fd_ >= 0) calls_.Close(fd_);
  fd_ = -1;
  writable_ = false;
}

std::uint8_t LinuxFloppyDrive::Ready(bool write) {
  if (fd_ >= 0 && (writable_ || !write)) return 0;
  CloseDevice();
  unsigned minor = 0;
  bool block = false;
  if (calls_.Stat(path_, minor, block) == 0) unit_ = minor & 3;
  // O_NDELAY: an empty drive or a protected disk still opens; the transfer tells.
  int fd = calls_.Open(path_, O_RDWR | O_NDELAY | O_DIRECT);
  bool writable = fd >= 0;
  if (fd < 0 && !write && (fd == -EACCES || fd == -EROFS || fd == -EPERM))
    fd = calls_.Open(path_, O_RDONLY | O_NDELAY | O_DIRECT);
  if (fd < 0) {
    switch (-fd) {
      case EROFS: return kWriteProtected;
      case EACCES:
      case EPERM: return write ? kWriteProtected : kNoDisk;
      default: return kNoDisk;
    }
  }
  fd_ = fd;
  writable_ = writable;
  return 0;
}

std::uint8_t LinuxFloppyDrive::CheckChange() {
  floppy_drive_struct state{};
  if (calls_.Ioctl(fd_, FDPOLLDRVSTAT, &state) != 0) return 0;
  const bool changed = generation_ && *generation_ != state.generation;
  generation_ = state.generation;
  if (!changed) return 0;
  // What FDSETPRM set lasted only until the change.
  applied_.reset();
  geometry_.reset();
  // An empty drive counts a change at every look; the transfer will say 80h.
  return (state.flags & FD_DISK_CHANGED) ? 0 : kDiskChanged;
}

std::uint8_t LinuxFloppyDrive::StatusForError(int error, bool writing) {
  floppy_drive_struct state{};
  const bool haveState = fd_ >= 0 && calls_.Ioctl(fd_, FDPOLLDRVSTAT, &state) == 0;
  // The change line stays set while the drive is empty.
  const bool noDisk = haveState && (state.flags & FD_DISK_CHANGED);
  if (haveState && generation_ && *generation_ != state.generation) {
    generation_ = state.generation;
    applied_.reset();
    geometry_.reset();
    if (!noDisk) return kDiskChanged;
  }
  switch (error) {
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kNoDisk;
    case EROFS: return noDisk ? kNoDisk : kWriteProtected;
    case EIO:
      if (noDisk) return kNoDisk;
      if (writing && haveState && !(state.flags & FD_DISK_WRITABLE)) return kWriteProtected;
      return kCrcError;  // the driver tells no more apart
    case EINVAL:
    case ENOSPC: return kSectorNotFound;
    case EACCES:
    case EPERM:
    case EBADF: return writing ? kWriteProtected : kNoDisk;
    default: return kControllerFailure;
  }
}

std::uint8_t LinuxFloppyDrive::StatusForShortTransfer(long long end, bool writing) {
  // An empty drive has no capacity at all: transfers end at byte 0.
  if (end == 0) {
    const std::uint8_t status = StatusForError(EIO, writing);
    return status == kDiskChanged ? status : kNoDisk;
  }
  return kSectorNotFound;
}

std::uint8_t LinuxFloppyDrive::Apply(const MediaGeometry& geometry) {
  const floppy_struct parameters = MediaParameters(Type(), geometry, memory_.TableInForce());
  if (applied_ && SameParameters(*applied_, parameters)) return 0;
  if (!writable_) {
    // Read access only: the driver's own detection has to do.
    geometry_ = geometry;
    return 0;
  }
  floppy_struct copy = parameters;
  const int r = calls_.Ioctl(fd_, FDSETPRM, &copy);
  if (r < 0) return r == -EINVAL ? kMediaUnsupported : StatusForError(-r, false);
  applied_ = parameters;
  geometry_ = geometry;
  parametersSet_ = true;
  return 0;
}

std::uint8_t LinuxFloppyDrive::Prepare(std::uint8_t cylinder, unsigned sectors) {
  // A one-sector transfer before any media set-up (the boot sector) leaves
  // the driver's own detection in force.
  if (!media_ && !geometry_ && sectors <= 1) return 0;
  MediaGeometry g = geometry_ ? *geometry_ : media_ ? *media_ : MediaGeometry{};
  if (g.cylinders == 0) g.cylinders = NativeFormatFor(Type()).cylinders;
  if (sectors > 1) g.sectors = sectors;  // a whole track: as many sectors as it holds
  if (g.sectors == 0) g.sectors = NativeFormatFor(Type()).sectors;
  g.cylinders = std::max<unsigned>(g.cylinders, cylinder + 1u);
  return Apply(g);
}

std::uint8_t LinuxFloppyDrive::Transfer(Access access, std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                                        std::uint8_t* in, const std::uint8_t* out) {
  const bool writing = access == Access::Write;
  if (count == 0) return 0x01;
  std::uint8_t status = Ready(writing);
  if (status == 0) status = CheckChange();
  if (status == 0) status = Prepare(cylinder, count);
  if (status != 0) return status;
  const unsigned sectors = geometry_ ? geometry_->sectors : count;
  const unsigned heads = geometry_ ? geometry_->heads : 2;
  if (head >= heads) return kSectorNotFound;
  const long long offset = ((static_cast<long long>(cylinder) * heads + head) * sectors) * kSector;
  const std::size_t bytes = std::size_t{count} * kSector;
  AlignedBuffer buffer = AllocateAligned(bytes);
  if (!buffer) return kDmaOverrun;
  if (writing) {
    std::memcpy(buffer.get(), out, bytes);
    const long written = calls_.Pwrite(fd_, buffer.get(), bytes, offset);
    if (written < 0) return StatusForError(static_cast<int>(-written), true);
    if (static_cast<std::size_t>(written) != bytes) return StatusForShortTransfer(offset + written, true);
    const int synced = calls_.Fsync(fd_);
    return synced < 0 ? StatusForError(-synced, true) : 0;
  }
  // Past the driver's cache to the disk.
  if (writable_) calls_.Ioctl(fd_, FDFLUSH, nullptr);
  const long got = calls_.Pread(fd_, buffer.get(), bytes, offset);
  if (got < 0) return StatusForError(static_cast<int>(-got), false);
  if (static_cast<std::size_t>(got) != bytes) return StatusForShortTransfer(offset + got, false);
  if (in) std::memcpy(in, buffer.get(), bytes);
  return 0;
}

std::uint8_t LinuxFloppyDrive::ReadSectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                                           std::uint8_t* buffer) {
  return Transfer(Access::Read, head, cylinder, count, buffer, nullptr);
}

std::uint8_t LinuxFloppyDrive::WriteSectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                                            const std::uint8_t* buffer) {
  return Transfer(Access::Write, head, cylinder, count, nullptr, buffer);
}

std::uint8_t LinuxFloppyDrive::VerifySectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count) {
  return Transfer(Access::Verify, head, cylinder, count, nullptr, nullptr);
}

bool LinuxFloppyDrive::RawCommands() {
  if (!raw_) {
    if (Ready(true) != 0) return false;
    floppy_raw_cmd probe{};
    probe.cmd_count = 1;
    probe.cmd[0] = FD_VERSION;
    raw_ = calls_.Ioctl(fd_, FDRAWCMD, &probe) == 0;
  }
  return *raw_;
}

std::uint8_t LinuxFloppyDrive::RawFormat(std::uint8_t head, std::uint8_t cylinder, std::uint8_t sectors,
                                         const std::uint8_t* fields) {
  std::uint8_t list[4 * 255];
  std::memcpy(list, fields, 4u * sectors);
  floppy_raw_cmd cmd{};
  cmd.flags = FD_RAW_WRITE | FD_RAW_INTR | FD_RAW_SPIN | FD_RAW_NEED_DISK | FD_RAW_NEED_SEEK;
  cmd.data = list;
  cmd.length = 4 * sectors;
  cmd.rate = applied_->rate & 0x43;
  cmd.track = (applied_->stretch & FD_STRETCH) ? cylinder * 2 : cylinder;
  cmd.cmd_count = 6;
  cmd.cmd[0] = FD_FORMAT;
  cmd.cmd[1] = static_cast<unsigned char>((head << 2) | unit_);
  cmd.cmd[2] = 2;  // 512-byte sectors
  cmd.cmd[3] = sectors;
  cmd.cmd[4] = applied_->fmt_gap;
  cmd.cmd[5] = 0xF6;  // fill byte
  const int r = calls_.Ioctl(fd_, FDRAWCMD, &cmd);
  if (r < 0) return StatusForError(-r, true);
  if (cmd.flags & FD_RAW_DISK_CHANGE) {
    applied_.reset();
    geometry_.reset();
    return kDiskChanged;
  }
  if (cmd.flags & FD_RAW_HARDFAILURE) return kNoDisk;
  if (cmd.reply_count >= 3) {
    const std::uint8_t status = StatusFromControllerResult(cmd.reply[0], cmd.reply[1], cmd.reply[2]);
    if (status != 0) return status;
  }
  return (cmd.flags & FD_RAW_FAILURE) ? kControllerFailure : 0;
}

std::uint8_t LinuxFloppyDrive::FormatTrack(std::uint8_t head, std::uint8_t cylinder, std::uint8_t sectors,
                                           const std::uint8_t* fields) {
  if (sectors == 0) return 0x01;
  std::uint8_t status = Ready(true);
  if (status == 0) status = CheckChange();
  if (status == 0) status = Prepare(cylinder, sectors);
  if (status != 0) return status;
  if (geometry_ && head >= geometry_->heads) return kSectorNotFound;
  if (RawCommands()) return RawFormat(head, cylinder, sectors, fields);
  // The driver lays out the address fields itself (sectors 1..n).
  int r = calls_.Ioctl(fd_, FDFMTBEG, nullptr);
  if (r == 0) {
    format_descr track{unit_, head, cylinder};
    r = calls_.Ioctl(fd_, FDFMTTRK, &track);
    const int end = calls_.Ioctl(fd_, FDFMTEND, nullptr);
    if (r == 0) r = end;
  }
  return r < 0 ? StatusForError(-r, true) : 0;
}

std::uint8_t LinuxFloppyDrive::SetMediaType(std::uint8_t highestCylinder, std::uint8_t sectors) {
  std::uint8_t status = Ready(true);
  if (status == 0) CheckChange();  // a new disk is what is being set up
  if (status != 0) return status;
  media_ = MediaGeometry{highestCylinder + 1u, sectors, 2};
  geometry_.reset();
  return Apply(*media_);
}

std::uint8_t LinuxFloppyDrive::ApplyDeviceParams(const std::uint8_t* block) {
  using namespace devparams;
  std::uint8_t status = Ready(true);
  if (status != 0) return status;
  if (!(block[kSpecial] & kUseCurrentBpb)) {
    // The drive's own parameters: back to the driver's detection.
    if (parametersSet_) calls_.Ioctl(fd_, FDCLRPRM, nullptr);
    parametersSet_ = false;
    media_.reset();
    geometry_.reset();
    applied_.reset();
    return 0;
  }
  CheckChange();
  const std::uint8_t* bpb = block + kBpb;
  MediaGeometry g;
  g.sectors = boot::Get16(bpb, boot::kSectorsPerTrack - boot::kBytesPerSector);
  g.heads = boot::Get16(bpb, boot::kHeads - boot::kBytesPerSector);
  const unsigned total = boot::Get16(bpb, boot::kTotalSectors16 - boot::kBytesPerSector);
  if (g.sectors == 0 || g.heads == 0 || g.heads > 2) return kMediaUnsupported;
  g.cylinders = total / (g.sectors * g.heads);
  if (g.cylinders == 0) return kMediaUnsupported;
  media_ = g;
  geometry_.reset();
  return Apply(g);
}

std::uint8_t LinuxFloppyDrive::Reset() {
  std::uint8_t status = Ready(true);
  if (status != 0) return status;
  const int r = calls_.Ioctl(fd_, FDRESET, reinterpret_cast<void*>(static_cast<long>(FD_RESET_ALWAYS)));
  calls_.Ioctl(fd_, FDFLUSH, nullptr);
  return r < 0 ? StatusForError(-r, false) : 0;
}

std::uint8_t LinuxFloppyDrive::Type() {
  if (type_) return *type_;
  if (Ready(false) != 0) return 0;
  floppy_drive_params params{};
  if (calls_.Ioctl(fd_, FDGETDRVPRM, &params) != 0) return 0;
  // CMOS types: 1-5 as the BIOS's, 6 (2.88 MB on some BIOSes) counts as 5.
  type_ = static_cast<std::uint8_t>(params.cmos <= 0 ? 0 : params.cmos > 5 ? 5 : params.cmos);
  return *type_;
}

std::string LinuxFloppyDrive::Problem() {
  unsigned minor = 0;
  bool block = false;
  const int st = calls_.Stat(path_, minor, block);
  if (st == -ENOENT) return "there is no device " + path_ + " (is the floppy driver loaded?)";
  if (st < 0) return path_ + ": " + std::strerror(-st);
  if (!block) return path_ + " is not a block device";
  if (fd_ < 0) {
    const int fd = calls_.Open(path_, O_RDWR | O_NDELAY);
    if (fd == -EACCES || fd == -EPERM)
      return "no permission to use " + path_ + ": it needs read and write access (usually membership of group floppy)";
    if (fd == -ENXIO || fd == -ENODEV) return "no floppy drive answers at " + path_;
    if (fd < 0) return path_ + ": " + std::strerror(-fd);
    calls_.Close(fd);
  }
  if (Type() == 0) return "the system names no floppy drive type for " + path_;
  return "";
}

std::string LinuxFloppyDrive::Release() {
  std::string problem;
  if (fd_ >= 0 && parametersSet_ && calls_.Ioctl(fd_, FDCLRPRM, nullptr) != 0)
    problem = "the media parameters of " + path_ + " could not be reset";
  parametersSet_ = false;
  media_.reset();
  geometry_.reset();
  applied_.reset();
  CloseDevice();
  return problem;
}

}  // namespace kvx
