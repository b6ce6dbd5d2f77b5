#include "floppy/platform/SimulatedDrive.h"

#include "image/BootSectorLayout.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx {

namespace {
constexpr std::uint32_t kSector = boot::kSectorBytes;

long long Nanoseconds(const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }
}  // namespace

SimulatedDrive::SimulatedDrive(std::uint8_t type, std::string mediumPath) : type_(type), path_(std::move(mediumPath)) {}

SimulatedDrive::SimulatedDrive(std::uint8_t type, std::shared_ptr<SimulatedMedium> medium)
    : type_(type), medium_(std::move(medium)) {}

std::uint8_t SimulatedDrive::SectorReach() const {
  switch (type_) {
    case 1:
    case 3: return 10;
    case 2: return 18;
    case 4: return 21;
    default: return kMaxTrackSectors;
  }
}

void SimulatedDrive::Insert(std::shared_ptr<SimulatedMedium> medium) {
  medium_ = std::move(medium);
  changePending_ = true;
}

void SimulatedDrive::InjectFault(TrackAddress track, std::uint8_t r, DeviceStatus status, int times) {
  if (medium_) medium_->faults.push_back({track, r, status, times});
}

void SimulatedDrive::FailNext(DeviceStatus status, int times) {
  failStatus_ = status;
  failTimes_ = times;
}

DeviceResult SimulatedDrive::Record(SimulatedCall call, DeviceResult result, Change change) {
  if (const DeviceResult stored = Store(change, call.track); !stored.ok() && result.ok()) result = stored;
  call.geometry = geometry_;
  call.status = result.status;
  calls.push_back(std::move(call));
  return result;
}

std::optional<SimulatedDrive::FileStamp> SimulatedDrive::StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

void SimulatedDrive::Look() {
  if (path_.empty()) return;
  const std::optional<FileStamp> stamp = StampOf(path_);
  if (!stamp) {
    medium_.reset();
    stamp_.reset();
    loadError_ = errno == ENOENT ? "" : path_ + ": " + std::strerror(errno);
    return;
  }
  if (stamp_ == stamp) return;
  stamp_ = stamp;
  loadError_.clear();
  auto loaded = std::make_shared<SimulatedMedium>();
  if (loaded->Load(path_, loadError_)) medium_ = std::move(loaded);
  else medium_.reset();
}

DeviceResult SimulatedDrive::Store(Change change, TrackAddress track) {
  if (change == Change::None || path_.empty() || !medium_) return {};
  const int error = change == Change::Track ? medium_->SaveTrack(path_, track) : medium_->Save(path_, false);
  if (error) return {DeviceStatus::HostError, error};
  unsynced_ = true;
  stamp_ = StampOf(path_);
  return {};
}

bool SimulatedDrive::Present() const { return medium_ && !medium_->ejected; }

bool SimulatedDrive::SwappedSinceLastAccess() const {
  return lastSerial_ && *lastSerial_ != (Present() ? medium_->serial : 0);
}

DeviceResult SimulatedDrive::Reach(SimulatedMedium*& medium) {
  medium = nullptr;
  Look();
  const bool present = Present();
  if (SwappedSinceLastAccess()) changePending_ = true;
  lastSerial_ = present ? medium_->serial : 0;
  if (present && medium_->changeLine) {
    medium_->changeLine = false;
    changePending_ = true;
    if (const DeviceResult stored = Store(Change::Medium); !stored.ok()) return stored;
  }
  if (failTimes_ > 0) {
    --failTimes_;
    return failStatus_;
  }
  if (!present) return DeviceStatus::NoMedium;
  if (changePending_) {
    changePending_ = false;
    return DeviceStatus::MediumChanged;
  }
  medium = medium_.get();
  return DeviceStatus::Ok;
}

DriveIdentity SimulatedDrive::Identify() {
  DriveIdentity identity{type_, std::string("virtual ") + DriveTypeName(type_) + " drive", ""};
  if (path_.empty()) {
    identity.description += ", medium in memory";
    return identity;
  }
  Look();
  identity.description += ", medium " + path_;
  if (!stamp_ && loadError_.empty()) identity.description += " (no medium yet: see kavornix-cli sim new)";
  identity.problem = loadError_;
  return identity;
}

MediumState SimulatedDrive::Medium() {
  Look();
  MediumState state;
  state.present = Present();
  state.changed = changePending_ || SwappedSinceLastAccess() || (state.present && medium_->changeLine);
  state.writeProtected = state.present && medium_->writeProtected;
  return state;
}

DeviceResult SimulatedDrive::SetGeometry(const MediaGeometry& geometry) {
  const bool possible = geometry.cylinders > 0 && geometry.cylinders <= CylinderReach() && geometry.heads > 0 &&
                        geometry.heads <= SimulatedMedium::kHeads && geometry.sectors > 0 &&
                        geometry.sectors <= SectorReach() && geometry.sectorBytes == kSector;
  if (possible) geometry_ = geometry;
  return Record({"geometry", {}, static_cast<std::uint8_t>(geometry.sectors)},
                possible ? DeviceStatus::Ok : DeviceStatus::NotSupported);
}

DeviceResult SimulatedDrive::Transfer(Access access, TrackAddress track, SectorRun run, std::uint8_t* in,
                                      const std::uint8_t* out) {
  static constexpr const char* kNames[] = {"read", "write", "verify"};
  SimulatedCall call{kNames[static_cast<int>(access)], track, run.count};
  SimulatedMedium* medium = nullptr;
  DeviceResult result = Reach(medium);
  bool counted = false;  // a fault's count
  bool written = false;
  if (result.ok() && access == Access::Write && medium->writeProtected) result = DeviceStatus::WriteProtected;
  if (result.ok() && (track.cylinder >= CylinderReach() || track.head >= SimulatedMedium::kHeads))
    result = DeviceStatus::SeekError;
  if (result.ok() && track.cylinder >= medium->cylinders()) result = DeviceStatus::NoAddressMark;
  if (result.ok()) result = medium->TakeFault(track, 0, counted);
  if (result.ok()) {
    SimulatedMedium::Track& t = medium->track(track);
    if (!t.formatted() || t.ids.size() > SectorReach()) result = DeviceStatus::NoAddressMark;
    for (unsigned i = 0; result.ok() && i < run.count; ++i) {
      const auto r = static_cast<std::uint8_t>(run.first + i);
      const int at = t.Find(r);
      if (at < 0 || t.sizeCode != kSizeCode512) result = DeviceStatus::SectorNotFound;
      else result = medium->TakeFault(track, r, counted);
      if (!result.ok()) break;
      std::uint8_t* sector = t.data.data() + at * kSector;
      if (access == Access::Read) std::memcpy(in + i * kSector, sector, kSector);
      if (access == Access::Write) {
        std::memcpy(sector, out + i * kSector, kSector);
        written = true;
      }
    }
  }
  return Record(std::move(call), result, counted ? Change::Medium : written ? Change::Track : Change::None);
}

DeviceResult SimulatedDrive::Read(TrackAddress track, SectorRun run, std::span<std::uint8_t> data) {
  if (data.size() < std::size_t{run.count} * kSector) return {DeviceStatus::NotSupported};
  return Transfer(Access::Read, track, run, data.data(), nullptr);
}

DeviceResult SimulatedDrive::Write(TrackAddress track, SectorRun run, std::span<const std::uint8_t> data) {
  if (data.size() < std::size_t{run.count} * kSector) return {DeviceStatus::NotSupported};
  return Transfer(Access::Write, track, run, nullptr, data.data());
}

DeviceResult SimulatedDrive::Verify(TrackAddress track, SectorRun run) {
  return Transfer(Access::Verify, track, run, nullptr, nullptr);
}

DeviceResult SimulatedDrive::Format(TrackAddress track, std::span<const AddressField> fields) {
  SimulatedCall call{"format", track, static_cast<std::uint8_t>(fields.size())};
  for (const AddressField& field : fields) call.fields.push_back(field.sector);
  SimulatedMedium* medium = nullptr;
  DeviceResult result = Reach(medium);
  bool counted = false;
  if (result.ok() && medium->writeProtected) result = DeviceStatus::WriteProtected;
  if (result.ok() && (track.cylinder >= CylinderReach() || track.cylinder >= medium->cylinders() ||
                      track.head >= SimulatedMedium::kHeads))
    result = DeviceStatus::SeekError;
  if (result.ok() && (fields.empty() || fields.size() > SectorReach())) result = DeviceStatus::SectorNotFound;
  if (result.ok()) result = medium->TakeFault(track, 0, counted);
  Change change = counted ? Change::Medium : Change::None;
  if (result.ok()) {
    // With as many sectors as before, the track keeps its place in the file.
    const bool sameSize = medium->track(track).ids.size() == fields.size();
    medium->FormatTrack(track, call.fields, fields[0].sizeCode);
    if (change == Change::None) change = sameSize ? Change::Track : Change::Medium;
  }
  return Record(std::move(call), result, change);
}

DeviceResult SimulatedDrive::Release() {
  ++releases;
  geometry_.reset();
  if (!unsynced_) return {};
  unsynced_ = false;
  // What was stored during the operation, onto the disk.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {DeviceStatus::HostError, errno};
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  return synced == 0 ? DeviceResult{} : DeviceResult{DeviceStatus::HostError, error};
}

}  // namespace kvx
