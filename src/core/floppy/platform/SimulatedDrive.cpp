#include "floppy/platform/SimulatedDrive.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace kvx {

namespace {
constexpr std::uint8_t kAddressMarkNotFound = 0x02;
constexpr std::uint8_t kWriteProtected = 0x03;
constexpr std::uint8_t kSectorNotFound = 0x04;
constexpr std::uint8_t kDiskChanged = 0x06;
constexpr std::uint8_t kSeekFailed = 0x40;
constexpr std::uint8_t kNoDisk = 0x80;
constexpr std::uint32_t kSector = SimulatedMedium::kSectorBytes;

// Keeps the DOS mark for the BIOS-style call made on behalf of a DOS call.
class DosMark {
public:
  explicit DosMark(bool& flag) : flag_(flag) { flag_ = true; }
  ~DosMark() { flag_ = false; }

private:
  bool& flag_;
};
}  // namespace

SimulatedDrive::SimulatedDrive(RealModeMemory& memory, std::uint8_t type, std::string mediumPath)
    : DriveUnit(memory), type_(type), path_(std::move(mediumPath)) {}

SimulatedDrive::SimulatedDrive(RealModeMemory& memory, std::uint8_t type, std::shared_ptr<SimulatedMedium> medium)
    : DriveUnit(memory), type_(type), medium_(std::move(medium)), loaded_(true) {}

std::uint8_t SimulatedDrive::SectorReach() const {
  switch (type_) {
    case 1:
    case 3: return 10;
    case 2: return 18;
    case 4: return 21;
    default: return SimulatedMedium::kMaxSectors;
  }
}

void SimulatedDrive::Insert(std::shared_ptr<SimulatedMedium> medium) {
  medium_ = std::move(medium);
  loaded_ = true;
  changePending_ = true;
}

void SimulatedDrive::InjectFault(std::uint8_t cylinder, std::uint8_t head, std::uint8_t r, std::uint8_t status,
                                 int times) {
  faults_[{cylinder, head, r}] = {status, times};
}

void SimulatedDrive::FailNext(std::uint8_t status, int times) {
  failStatus_ = status;
  failTimes_ = times;
}

std::uint8_t SimulatedDrive::Record(SimulatedCall call) {
  call.dos = dos_;
  call.vector = memory_.vector1E;
  call.table = memory_.TableInForce();
  const std::uint8_t status = call.status;
  calls.push_back(std::move(call));
  return status;
}

std::uint8_t SimulatedDrive::Reach(SimulatedMedium*& medium) {
  medium = nullptr;
  if (!loaded_ && !path_.empty()) {
    loaded_ = true;
    loadError_.clear();
    std::error_code ec;
    if (std::filesystem::exists(path_, ec)) {
      auto loadedMedium = std::make_shared<SimulatedMedium>();
      if (loadedMedium->Load(path_, loadError_)) medium_ = std::move(loadedMedium);
    }
    const std::uint32_t serial = medium_ ? medium_->serial : 0;
    if (lastSerial_ && *lastSerial_ != serial) changePending_ = true;
    lastSerial_ = serial;
  }
  if (failTimes_ > 0) {
    --failTimes_;
    return failStatus_;
  }
  if (!medium_) return kNoDisk;
  if (changePending_) {
    changePending_ = false;
    return kDiskChanged;
  }
  medium = medium_.get();
  return 0;
}

std::uint8_t SimulatedDrive::TakeFault(std::uint8_t cylinder, std::uint8_t head, std::uint8_t r) {
  auto it = faults_.find({cylinder, head, r});
  if (it == faults_.end() || it->second.second == 0) return 0;
  if (it->second.second > 0) --it->second.second;
  return it->second.first;
}

std::uint8_t SimulatedDrive::Reset() { return Record({"reset", false, 0, 0, 0, 0, {}, {}, {}}); }

std::uint8_t SimulatedDrive::Transfer(Access access, std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                                      std::uint8_t* in, const std::uint8_t* out) {
  static constexpr const char* kNames[] = {"read", "write", "verify"};
  SimulatedCall call{kNames[static_cast<int>(access)], false, head, cylinder, count, 0, {}, {}, {}};
  SimulatedMedium* medium = nullptr;
  std::uint8_t status = Reach(medium);
  if (status == 0 && access == Access::Write && medium->writeProtected) status = kWriteProtected;
  if (status == 0 && (cylinder >= CylinderReach() || head >= SimulatedMedium::kHeads)) status = kSeekFailed;
  if (status == 0 && cylinder >= medium->cylinders()) status = kAddressMarkNotFound;
  if (status == 0) status = TakeFault(cylinder, head, 0);
  if (status == 0) {
    SimulatedMedium::Track& track = medium->track(cylinder, head);
    if (!track.formatted() || track.ids.size() > SectorReach()) status = kAddressMarkNotFound;
    for (std::uint8_t r = 1; status == 0 && r <= count; ++r) {
      const int at = track.Find(r);
      if (at < 0 || track.sizeCode != 2) {
        status = kSectorNotFound;
        break;
      }
      if ((status = TakeFault(cylinder, head, r)) != 0) break;
      std::uint8_t* sector = track.data.data() + at * kSector;
      if (access == Access::Read && in) std::memcpy(in + (r - 1) * kSector, sector, kSector);
      if (access == Access::Write) {
        std::memcpy(sector, out + (r - 1) * kSector, kSector);
        dirty_ = true;
      }
    }
  }
  call.status = status;
  return Record(std::move(call));
}

std::uint8_t SimulatedDrive::ReadSectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                                         std::uint8_t* buffer) {
  return Transfer(Access::Read, head, cylinder, count, buffer, nullptr);
}

std::uint8_t SimulatedDrive::WriteSectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count,
                                          const std::uint8_t* buffer) {
  return Transfer(Access::Write, head, cylinder, count, nullptr, buffer);
}

std::uint8_t SimulatedDrive::VerifySectors(std::uint8_t head, std::uint8_t cylinder, std::uint8_t count) {
  return Transfer(Access::Verify, head, cylinder, count, nullptr, nullptr);
}

std::uint8_t SimulatedDrive::FormatTrack(std::uint8_t head, std::uint8_t cylinder, std::uint8_t sectors,
                                         const std::uint8_t* fields) {
  SimulatedCall call{"format", false, head, cylinder, sectors, 0, {}, {}, {}};
  for (std::uint8_t i = 0; i < sectors; ++i) call.fields.push_back(fields[4 * i + 2]);
  SimulatedMedium* medium = nullptr;
  std::uint8_t status = Reach(medium);
  if (status == 0 && medium->writeProtected) status = kWriteProtected;
  if (status == 0 && (cylinder >= CylinderReach() || cylinder >= medium->cylinders() ||
                      head >= SimulatedMedium::kHeads))
    status = kSeekFailed;
  if (status == 0 && (sectors == 0 || sectors > SectorReach())) status = kSectorNotFound;
  if (status == 0) status = TakeFault(cylinder, head, 0);
  if (status == 0) {
    medium->FormatTrack(cylinder, head, call.fields, fields[3]);
    dirty_ = true;
  }
  call.status = status;
  return Record(std::move(call));
}

std::uint8_t SimulatedDrive::SetMediaType(std::uint8_t highestCylinder, std::uint8_t sectors) {
  SimulatedMedium* medium = nullptr;
  std::uint8_t status = Reach(medium);
  if (status == 0 && (highestCylinder >= CylinderReach() || sectors > SectorReach())) status = 0x0C;
  return Record({"media", false, 0, highestCylinder, sectors, status, {}, {}, {}});
}

std::uint8_t SimulatedDrive::ApplyDeviceParams(const std::uint8_t* block) {
  return Record({"params", true, 0, 0, block[devparams::kSpecial], 0, {}, {}, {}});
}

DosResult SimulatedDrive::ReadTrack(const IoctlTrackBlock& block) {
  DosMark mark(dos_);
  return DriveUnit::ReadTrack(block);
}

DosResult SimulatedDrive::WriteTrack(const IoctlTrackBlock& block) {
  DosMark mark(dos_);
  return DriveUnit::WriteTrack(block);
}

DosResult SimulatedDrive::VerifyTrack(const IoctlTrackBlock& block) {
  DosMark mark(dos_);
  return DriveUnit::VerifyTrack(block);
}

DosResult SimulatedDrive::FormatTrackDos(const IoctlTrackBlock& block) {
  DosMark mark(dos_);
  return DriveUnit::FormatTrackDos(block);
}

std::string SimulatedDrive::Problem() {
  if (path_.empty()) return "";
  SimulatedMedium* medium = nullptr;
  if (!loaded_) {
    Reach(medium);
    if (!loadError_.empty()) {
      std::string why = loadError_;
      loaded_ = false;  // look again next time
      return why;
    }
  }
  return loadError_;
}

std::string SimulatedDrive::Release() {
  ++releases;
  if (path_.empty()) return "";
  std::string error;
  if (dirty_ && medium_ && !medium_->Save(path_, error)) error = "the medium was not stored: " + error;
  dirty_ = false;
  medium_.reset();
  loaded_ = false;
  return error;
}

std::string SimulatedDrive::Describe() {
  std::string text = std::string("virtual ") + DriveTypeName(type_) + " drive";
  if (path_.empty()) return text + ", medium in memory";
  std::error_code ec;
  text += ", medium " + path_;
  if (!std::filesystem::exists(path_, ec)) text += " (no medium yet: see kavornix-cli sim new)";
  return text;
}

}  // namespace kvx
