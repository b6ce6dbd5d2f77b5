#include "floppy/platform/LinuxFloppyDrive.h"

#include "image/BootSectorLayout.h"
#include "image/ImageStore.h"

#include <linux/fdreg.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>

namespace kvx {

namespace {
constexpr std::uint32_t kSector = boot::kSectorBytes;
constexpr std::size_t kAlign = 4096;  // O_DIRECT buffers
constexpr std::uint8_t kStepRate = 0xDF;  // step rate and head unload time

struct FreeAligned {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<std::uint8_t, FreeAligned>;

AlignedBuffer AllocateAligned(std::size_t bytes) {
  const std::size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
  return AlignedBuffer(static_cast<std::uint8_t*>(std::aligned_alloc(kAlign, rounded)));
}

bool DoubleDensity(DataRate rate) { return rate == DataRate::Kbps250 || rate == DataRate::Kbps300; }
}  // namespace

floppy_struct MediaParameters(std::uint8_t driveType, const MediaGeometry& g) {
  floppy_struct f{};
  f.sect = g.sectors;
  f.head = g.heads;
  f.track = g.cylinders;
  f.size = g.sectors * g.heads * g.cylinders;
  // 40-cylinder media in an 80-cylinder drive: every other track.
  f.stretch = (g.cylinders <= 44 && driveType != 1) ? FD_STRETCH : 0;
  // Bits 0-1 the data rate; 0x40 perpendicular recording (2.88 MB).
  switch (g.rate) {
    case DataRate::Kbps250: f.rate = 0x02; break;
    case DataRate::Kbps300: f.rate = 0x01; break;
    case DataRate::Kbps500: f.rate = 0x00; break;
    case DataRate::Mbps1: f.rate = 0x43; break;
  }
  const bool low = DoubleDensity(g.rate);
  f.gap = low ? 0x2A : 0x1B;
  f.spec1 = kStepRate;
  f.fmt_gap = g.formatGap ? g.formatGap : low ? 0x50 : g.sectors == 18 ? 0x6C : 0x54;
  return f;
}

DeviceStatus StatusFromControllerResult(std::uint8_t st0, std::uint8_t st1, std::uint8_t st2) {
  if (st0 & ST0_ECE) return DeviceStatus::SeekError;
  if (st0 & ST0_NR) return DeviceStatus::NoMedium;
  if (st1 & ST1_WP) return DeviceStatus::WriteProtected;
  if ((st1 & ST1_MAM) || (st2 & ST2_MAM)) return DeviceStatus::NoAddressMark;
  if (st1 & ST1_CRC || st2 & ST2_CRC) return DeviceStatus::CrcError;
  if (st1 & ST1_OR) return DeviceStatus::Overrun;
  if ((st1 & (ST1_ND | ST1_EOC)) || (st2 & (ST2_WC | ST2_BC))) return DeviceStatus::SectorNotFound;
  if ((st0 & ST0_INTR) != 0) return DeviceStatus::ControllerFailure;  // abnormal end or invalid command
  return DeviceStatus::Ok;
}

LinuxFloppyDrive::LinuxFloppyDrive(std::string devicePath, FloppyDeviceCalls& calls)
    : path_(std::move(devicePath)), calls_(calls) {}

LinuxFloppyDrive::~LinuxFloppyDrive() { Release(); }

void LinuxFloppyDrive::CloseDevice() {
  if (fd_ >= 0) calls_.Close(fd_);
  fd_ = -1;
  writable_ = false;
}

DeviceResult LinuxFloppyDrive::Ready(bool write) {
  if (fd_ >= 0 && (writable_ || !write)) return {};
  CloseDevice();
  unsigned minor = 0;
  bool block = false;
  if (calls_.Stat(path_, minor, block) == 0) unit_ = minor & 3;
  // O_NDELAY: an empty drive or a protected disk still opens; the transfer tells.
  int fd = calls_.Open(path_, O_RDWR | O_NDELAY | O_DIRECT);
  const bool writable = fd >= 0;
  if (fd < 0 && !write && (fd == -EACCES || fd == -EROFS || fd == -EPERM))
    fd = calls_.Open(path_, O_RDONLY | O_NDELAY | O_DIRECT);
  if (fd < 0) {
    switch (-fd) {
      case EROFS: return DeviceStatus::WriteProtected;
      case EACCES:
      case EPERM: return write ? DeviceStatus::WriteProtected : DeviceStatus::NoMedium;
      default: return DeviceStatus::NoMedium;
    }
  }
  fd_ = fd;
  writable_ = writable;
  return {};
}

DeviceResult LinuxFloppyDrive::CheckChange() {
  floppy_drive_struct state{};
  if (calls_.Ioctl(fd_, FDPOLLDRVSTAT, &state) != 0) return {};
  const bool changed = generation_ && *generation_ != state.generation;
  generation_ = state.generation;
  if (!changed) return {};
  // What FDSETPRM set lasted only until the change.
  applied_ = false;
  // An empty drive counts a change at every look; the transfer will say no medium.
  return (state.flags & FD_DISK_CHANGED) ? DeviceResult{} : DeviceResult{DeviceStatus::MediumChanged};
}

DeviceResult LinuxFloppyDrive::ForError(int error, bool writing) {
  floppy_drive_struct state{};
  const bool haveState = fd_ >= 0 && calls_.Ioctl(fd_, FDPOLLDRVSTAT, &state) == 0;
  // The change line stays set while the drive is empty.
  const bool noDisk = haveState && (state.flags & FD_DISK_CHANGED);
  if (haveState && generation_ && *generation_ != state.generation) {
    generation_ = state.generation;
    applied_ = false;
    if (!noDisk) return DeviceStatus::MediumChanged;
  }
  switch (error) {
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return DeviceStatus::NoMedium;
    case EROFS: return noDisk ? DeviceStatus::NoMedium : DeviceStatus::WriteProtected;
    case EIO:
      if (noDisk) return DeviceStatus::NoMedium;
      if (writing && haveState && !(state.flags & FD_DISK_WRITABLE)) return DeviceStatus::WriteProtected;
      return DeviceStatus::CrcError;  // the driver tells no more apart
    case EINVAL:
    case ENOSPC: return DeviceStatus::SectorNotFound;
    case EACCES:
    case EPERM:
    case EBADF: return writing ? DeviceStatus::WriteProtected : DeviceStatus::NoMedium;
    default: return {DeviceStatus::HostError, error};
  }
}

DeviceResult LinuxFloppyDrive::ForShortTransfer(long long end, bool writing) {
  // An empty drive has no capacity at all: transfers end at byte 0.
  if (end == 0) {
    const DeviceResult result = ForError(EIO, writing);
    return result.status == DeviceStatus::MediumChanged ? result : DeviceResult{DeviceStatus::NoMedium};
  }
  return DeviceStatus::SectorNotFound;
}

DeviceResult LinuxFloppyDrive::Apply() {
  if (!geometry_ || applied_ || !writable_) return {};  // read access only: the driver's detection has to do
  floppy_struct parameters = MediaParameters(Type(), *geometry_);
  const int r = calls_.Ioctl(fd_, FDSETPRM, &parameters);
  if (r < 0) return r == -EINVAL ? DeviceResult{DeviceStatus::NotSupported} : ForError(-r, false);
  applied_ = true;
  parametersSet_ = true;
  return {};
}

DeviceResult LinuxFloppyDrive::Layout(unsigned& sectors, unsigned& heads) {
  if (geometry_) {
    sectors = geometry_->sectors;
    heads = geometry_->heads;
    return {};
  }
  // The driver's own detection.
  floppy_struct detected{};
  const int r = calls_.Ioctl(fd_, FDGETPRM, &detected);
  if (r < 0) return ForError(-r, false);
  if (detected.sect == 0 || detected.head == 0) return DeviceStatus::NoAddressMark;
  sectors = detected.sect;
  heads = detected.head;
  return {};
}

DeviceResult LinuxFloppyDrive::SetGeometry(const MediaGeometry& geometry) {
  if (geometry.sectorBytes != kSector || geometry.sectors == 0 || geometry.heads == 0 || geometry.heads > 2 ||
      geometry.cylinders == 0)
    return DeviceStatus::NotSupported;
  if (DeviceResult ready = Ready(false); !ready.ok()) return ready;
  CheckChange();  // a new disk is what is being set up
  geometry_ = geometry;
  applied_ = false;
  return Apply();
}

DeviceResult LinuxFloppyDrive::Transfer(Access access, TrackAddress track, SectorRun run, std::uint8_t* in,
                                        const std::uint8_t* out) {
  const bool writing = access == Access::Write;
  if (run.count == 0 || run.first == 0) return DeviceStatus::NotSupported;
  DeviceResult result = Ready(writing);
  if (result.ok()) result = CheckChange();
  if (result.ok()) result = Apply();
  if (!result.ok()) return result;
  // Sector 1 of track 0/0 lies at the start whatever the layout.
  unsigned sectors = 1, heads = 1;
  const bool bootSector = track == TrackAddress{0, 0} && run.first == 1;
  if (!bootSector && !(result = Layout(sectors, heads)).ok()) return result;
  if (track.head >= heads) return DeviceStatus::SectorNotFound;
  const long long offset = ((static_cast<long long>(track.cylinder) * heads + track.head) * sectors + run.first - 1) *
                           kSector;
  const std::size_t bytes = std::size_t{run.count} * kSector;
  AlignedBuffer buffer = AllocateAligned(bytes);
  if (!buffer) return {DeviceStatus::HostError, ENOMEM};
  if (writing) {
    std::memcpy(buffer.get(), out, bytes);
    const long written = calls_.Pwrite(fd_, buffer.get(), bytes, offset);
    if (written < 0) return ForError(static_cast<int>(-written), true);
    if (static_cast<std::size_t>(written) != bytes) return ForShortTransfer(offset + written, true);
    const int synced = calls_.Fsync(fd_);
    return synced < 0 ? ForError(-synced, true) : DeviceResult{};
  }
  // Past the driver's cache to the disk.
  if (writable_) calls_.Ioctl(fd_, FDFLUSH, nullptr);
  const long got = calls_.Pread(fd_, buffer.get(), bytes, offset);
  if (got < 0) return ForError(static_cast<int>(-got), false);
  if (static_cast<std::size_t>(got) != bytes) return ForShortTransfer(offset + got, false);
  if (in) std::memcpy(in, buffer.get(), bytes);
  return {};
}

DeviceResult LinuxFloppyDrive::Read(TrackAddress track, SectorRun run, std::span<std::uint8_t> data) {
  if (data.size() < std::size_t{run.count} * kSector) return DeviceStatus::NotSupported;
  return Transfer(Access::Read, track, run, data.data(), nullptr);
}

DeviceResult LinuxFloppyDrive::Write(TrackAddress track, SectorRun run, std::span<const std::uint8_t> data) {
  if (data.size() < std::size_t{run.count} * kSector) return DeviceStatus::NotSupported;
  return Transfer(Access::Write, track, run, nullptr, data.data());
}

DeviceResult LinuxFloppyDrive::Verify(TrackAddress track, SectorRun run) {
  return Transfer(Access::Verify, track, run, nullptr, nullptr);
}

bool LinuxFloppyDrive::RawCommands() {
  if (!raw_) {
    if (!Ready(true).ok()) return false;
    floppy_raw_cmd probe{};
    probe.cmd_count = 1;
    probe.cmd[0] = FD_VERSION;
    raw_ = calls_.Ioctl(fd_, FDRAWCMD, &probe) == 0;
  }
  return *raw_;
}

DeviceResult LinuxFloppyDrive::RawFormat(TrackAddress track, std::span<const AddressField> fields) {
  std::uint8_t list[4 * 255];
  for (std::size_t i = 0; i < fields.size(); ++i) {
    list[4 * i] = fields[i].cylinder;
    list[4 * i + 1] = fields[i].head;
    list[4 * i + 2] = fields[i].sector;
    list[4 * i + 3] = fields[i].sizeCode;
  }
  const floppy_struct media = MediaParameters(Type(), *geometry_);
  floppy_raw_cmd cmd{};
  cmd.flags = FD_RAW_WRITE | FD_RAW_INTR | FD_RAW_SPIN | FD_RAW_NEED_DISK | FD_RAW_NEED_SEEK;
  cmd.data = list;
  cmd.length = static_cast<long>(4 * fields.size());
  cmd.rate = media.rate & 0x43;
  cmd.track = (media.stretch & FD_STRETCH) ? track.cylinder * 2 : track.cylinder;
  cmd.cmd_count = 6;
  cmd.cmd[0] = FD_FORMAT;
  cmd.cmd[1] = static_cast<unsigned char>((track.head << 2) | unit_);
  cmd.cmd[2] = fields[0].sizeCode;
  cmd.cmd[3] = static_cast<unsigned char>(fields.size());
  cmd.cmd[4] = media.fmt_gap;
  cmd.cmd[5] = ImageStore::kFiller;
  const int r = calls_.Ioctl(fd_, FDRAWCMD, &cmd);
  if (r < 0) return ForError(-r, true);
  if (cmd.flags & FD_RAW_DISK_CHANGE) {
    applied_ = false;
    return DeviceStatus::MediumChanged;
  }
  if (cmd.flags & FD_RAW_HARDFAILURE) return DeviceStatus::Timeout;
  if (cmd.reply_count >= 3) {
    const DeviceStatus status = StatusFromControllerResult(cmd.reply[0], cmd.reply[1], cmd.reply[2]);
    if (status != DeviceStatus::Ok) return status;
  }
  return (cmd.flags & FD_RAW_FAILURE) ? DeviceStatus::ControllerFailure : DeviceStatus::Ok;
}

DeviceResult LinuxFloppyDrive::Format(TrackAddress track, std::span<const AddressField> fields) {
  if (fields.empty() || fields.size() > 255 || !geometry_) return DeviceStatus::NotSupported;
  DeviceResult result = Ready(true);
  if (result.ok()) result = CheckChange();
  if (result.ok()) result = Apply();
  if (!result.ok()) return result;
  if (track.head >= geometry_->heads) return DeviceStatus::SectorNotFound;
  if (RawCommands()) return RawFormat(track, fields);
  // The driver lays out the address fields itself: sectors 1..n of the geometry.
  if (fields.size() != geometry_->sectors) return DeviceStatus::NotSupported;
  int r = calls_.Ioctl(fd_, FDFMTBEG, nullptr);
  if (r == 0) {
    format_descr descr{unit_, track.head, track.cylinder};
    r = calls_.Ioctl(fd_, FDFMTTRK, &descr);
    const int end = calls_.Ioctl(fd_, FDFMTEND, nullptr);
    if (r == 0) r = end;
  }
  return r < 0 ? ForError(-r, true) : DeviceResult{};
}

std::uint8_t LinuxFloppyDrive::Type() {
  if (type_) return *type_;
  if (!Ready(false).ok()) return 0;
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

DriveIdentity LinuxFloppyDrive::Identify() {
  const bool wasOpen = fd_ >= 0;
  DriveIdentity identity{Type(), path_, Problem()};
  if (!wasOpen) CloseDevice();
  return identity;
}

MediumState LinuxFloppyDrive::Medium() {
  MediumState state;
  // Without O_NDELAY the driver looks for a disk itself: an empty drive does not open.
  const int fd = calls_.Open(path_, O_RDONLY);
  if (fd < 0) return state;
  state.present = true;
  floppy_drive_struct drive{};
  if (calls_.Ioctl(fd, FDPOLLDRVSTAT, &drive) == 0) {
    state.changed = generation_ && *generation_ != drive.generation;
    state.writeProtected = !(drive.flags & FD_DISK_WRITABLE);
  }
  calls_.Close(fd);
  return state;
}

DeviceResult LinuxFloppyDrive::Release() {
  DeviceResult result;
  if (fd_ >= 0 && parametersSet_) {
    if (const int r = calls_.Ioctl(fd_, FDCLRPRM, nullptr); r < 0) result = {DeviceStatus::HostError, -r};
  }
  parametersSet_ = false;
  geometry_.reset();
  applied_ = false;
  CloseDevice();
  return result;
}

}  // namespace kvx
