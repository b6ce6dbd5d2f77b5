#include "floppy/platform/SimulatedMedium.h"

#include "image/BootSectorLayout.h"
#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "shell/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

namespace kvx {

namespace {
constexpr char kMagic[8] = {'K', 'V', 'X', 'F', 'L', 'O', 'P', 'Y'};
constexpr std::uint16_t kPlainVersion = 1;
constexpr std::uint16_t kFaultsVersion = 2;  // a fault table follows the sectors
constexpr std::size_t kVersionAt = 8, kFlagsAt = 10, kCylindersAt = 11, kSerialAt = 12;
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kEntryBytes = 40;  // one track in the table
constexpr std::size_t kIdsAt = 4;        // in a track entry
constexpr std::size_t kFaultBytes = 8;
constexpr std::uint8_t kProtectedFlag = 0x01;
constexpr std::uint8_t kEjectedFlag = 0x02;
constexpr std::uint8_t kChangeLineFlag = 0x04;
constexpr std::uint32_t kSector = boot::kSectorBytes;

// Fault kinds in the file.
constexpr std::pair<std::uint8_t, DeviceStatus> kFaultKinds[] = {{1, DeviceStatus::CrcError},
                                                                 {2, DeviceStatus::SectorNotFound},
                                                                 {3, DeviceStatus::MediumChanged},
                                                                 {4, DeviceStatus::NoAddressMark}};
}  // namespace

std::uint32_t NewMediumSerial() {
  static std::mt19937 generator{std::random_device{}()};
  std::uint32_t serial = 0;
  while (serial == 0) serial = generator();
  return serial;
}

int SimulatedMedium::Track::Find(std::uint8_t r) const {
  auto it = std::find(ids.begin(), ids.end(), r);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

SimulatedMedium::SimulatedMedium(std::uint8_t cylinders)
    : serial(NewMediumSerial()),
      cylinders_(std::min(cylinders, kMaxCylinders)),
      tracks_(static_cast<std::size_t>(cylinders_) * kHeads) {}

void SimulatedMedium::FormatTrack(TrackAddress t, const std::vector<std::uint8_t>& ids, std::uint8_t sizeCode) {
  Track& out = track(t);
  out.ids.assign(ids.begin(), ids.begin() + std::min<std::size_t>(ids.size(), kMaxTrackSectors));
  out.sizeCode = sizeCode;
  out.data.assign(out.ids.size() * kSector, ImageStore::kFiller);
}

bool SimulatedMedium::FormatAs(std::size_t row) {
  const FormatRow& r = FormatTable.at(row);
  ImageStore image;
  return CreateEmptyImage(image, row) && Hold(image, r.cylinders, r.heads, r.sectorsPerTrack);
}

bool SimulatedMedium::Hold(FatVolume& image, std::uint32_t cylinders, std::uint32_t heads, std::uint32_t sectors) {
  if (cylinders > cylinders_ || heads == 0 || heads > kHeads || sectors == 0 || sectors > kMaxTrackSectors)
    return false;
  std::vector<std::uint8_t> ids(sectors);
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint8_t>(i + 1);
  const std::uint32_t trackBytes = sectors * kSector;
  for (std::uint8_t c = 0; c < cylinders; ++c)
    for (std::uint8_t h = 0; h < heads; ++h) {
      FormatTrack({c, h}, ids);
      image.ReadBytes((c * heads + h) * trackBytes, trackBytes, track({c, h}).data.data());
    }
  return true;
}

bool SimulatedMedium::ReadAll(std::uint8_t cylinders, std::uint8_t heads, std::uint8_t sectors,
                              std::vector<std::uint8_t>& out) const {
  out.clear();
  if (cylinders > cylinders_ || heads > kHeads) return false;
  for (std::uint8_t c = 0; c < cylinders; ++c)
    for (std::uint8_t h = 0; h < heads; ++h)
      for (std::uint8_t s = 1; s <= sectors; ++s) {
        const Track& t = track({c, h});
        const int at = t.Find(s);
        if (at < 0) return false;
        out.insert(out.end(), t.data.begin() + at * kSector, t.data.begin() + (at + 1) * kSector);
      }
  return true;
}

DeviceStatus SimulatedMedium::TakeFault(TrackAddress t, std::uint8_t r, bool& counted) {
  for (Fault& fault : faults) {
    if (fault.track != t || fault.sector != r || fault.times == 0) continue;
    if (fault.times > 0) {
      --fault.times;
      counted = true;
    }
    return fault.status;
  }
  return DeviceStatus::Ok;
}

bool SimulatedMedium::Storable(DeviceStatus status) {
  return std::any_of(std::begin(kFaultKinds), std::end(kFaultKinds), [&](const auto& k) { return k.second == status; });
}

bool SimulatedMedium::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto damaged = [&](const std::string& why) {
    error = path + " is not a usable medium file (" + why + ")";
    return false;
  };
  if (file.size() < kHeaderBytes || !std::equal(std::begin(kMagic), std::end(kMagic), file.begin()))
    return damaged("no KVXFLOPY header");
  const std::uint16_t version = boot::Get16(file.data(), kVersionAt);
  if (version != kPlainVersion && version != kFaultsVersion) return damaged("unknown version");
  const std::uint8_t cylinders = file[kCylindersAt];
  if (cylinders == 0 || cylinders > kMaxCylinders) return damaged("bad cylinder count");
  const std::size_t tableBytes = std::size_t{cylinders} * kHeads * kEntryBytes;
  if (file.size() < kHeaderBytes + tableBytes) return damaged("track table cut short");
  std::vector<Track> tracks(std::size_t{cylinders} * kHeads);
  std::size_t at = kHeaderBytes + tableBytes;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::uint8_t* entry = file.data() + kHeaderBytes + i * kEntryBytes;
    const std::uint8_t count = entry[0];
    if (count > kMaxTrackSectors) return damaged("a track with more than 36 sectors");
    tracks[i].sizeCode = entry[1];
    tracks[i].ids.assign(entry + kIdsAt, entry + kIdsAt + count);
    const std::size_t bytes = std::size_t{count} * kSector;
    if (file.size() - at < bytes) return damaged("sector data cut short");
    tracks[i].data.assign(file.begin() + at, file.begin() + at + bytes);
    at += bytes;
  }
  std::vector<Fault> loadedFaults;
  if (version == kFaultsVersion) {
    if (file.size() - at < 2) return damaged("fault table cut short");
    const std::size_t count = boot::Get16(file.data(), at);
    at += 2;
    if ((file.size() - at) / kFaultBytes < count) return damaged("fault table cut short");
    for (std::size_t i = 0; i < count; ++i, at += kFaultBytes) {
      const std::uint8_t* entry = file.data() + at;
      const auto kind = std::find_if(std::begin(kFaultKinds), std::end(kFaultKinds),
                                     [&](const auto& k) { return k.first == entry[3]; });
      if (kind == std::end(kFaultKinds) || entry[0] >= cylinders || entry[1] >= kHeads)
        return damaged("a fault the medium cannot have");
      loadedFaults.push_back({{entry[0], entry[1]}, entry[2], kind->second,
                              static_cast<std::int32_t>(boot::Get32(entry, 4))});
    }
  }
  if (at != file.size()) return damaged("extra bytes at the end");
  cylinders_ = cylinders;
  tracks_ = std::move(tracks);
  faults = std::move(loadedFaults);
  writeProtected = (file[kFlagsAt] & kProtectedFlag) != 0;
  ejected = (file[kFlagsAt] & kEjectedFlag) != 0;
  changeLine = (file[kFlagsAt] & kChangeLineFlag) != 0;
  serial = boot::Get32(file.data(), kSerialAt);
  return true;
}

void SimulatedMedium::PutEntry(const Track& t, std::uint8_t* entry) const {
  entry[0] = static_cast<std::uint8_t>(t.ids.size());
  entry[1] = t.sizeCode;
  std::copy(t.ids.begin(), t.ids.end(), entry + kIdsAt);
}

int SimulatedMedium::SaveTrack(const std::string& path, TrackAddress t) const {
  const std::size_t index = std::size_t{t.cylinder} * kHeads + t.head;
  std::size_t at = kHeaderBytes + tracks_.size() * kEntryBytes;
  for (std::size_t i = 0; i < index; ++i) at += tracks_[i].data.size();
  std::uint8_t entry[kEntryBytes] = {};
  PutEntry(tracks_[index], entry);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const auto put = [fd](const void* bytes, std::size_t size, std::size_t offset) {
    errno = 0;
    return ::pwrite(fd, bytes, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
  };
  const std::vector<std::uint8_t>& data = tracks_[index].data;
  int error = 0;
  if (!put(entry, kEntryBytes, kHeaderBytes + index * kEntryBytes) || !put(data.data(), data.size(), at))
    error = errno ? errno : EIO;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

int SimulatedMedium::Save(const std::string& path, bool durable) const {
  std::vector<Fault> kept;
  std::copy_if(faults.begin(), faults.end(), std::back_inserter(kept),
               [](const Fault& f) { return f.times != 0 && Storable(f.status); });
  std::vector<std::uint8_t> file(kHeaderBytes + tracks_.size() * kEntryBytes, 0);
  std::copy(std::begin(kMagic), std::end(kMagic), file.begin());
  boot::Put16(file.data(), kVersionAt, kept.empty() ? kPlainVersion : kFaultsVersion);
  file[kFlagsAt] = static_cast<std::uint8_t>((writeProtected ? kProtectedFlag : 0) | (ejected ? kEjectedFlag : 0) |
                                             (changeLine ? kChangeLineFlag : 0));
  file[kCylindersAt] = cylinders_;
  boot::Put32(file.data(), kSerialAt, serial);
  for (std::size_t i = 0; i < tracks_.size(); ++i) PutEntry(tracks_[i], file.data() + kHeaderBytes + i * kEntryBytes);
  for (const Track& t : tracks_) file.insert(file.end(), t.data.begin(), t.data.end());
  if (kept.size() > 0xFFFF) return EOVERFLOW;
  if (!kept.empty()) {
    const std::size_t at = file.size();
    file.resize(at + 2 + kept.size() * kFaultBytes);
    boot::Put16(file.data(), at, static_cast<std::uint16_t>(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i) {
      std::uint8_t* entry = file.data() + at + 2 + i * kFaultBytes;
      const auto kind = std::find_if(std::begin(kFaultKinds), std::end(kFaultKinds),
                                     [&](const auto& k) { return k.second == kept[i].status; });
      entry[0] = kept[i].track.cylinder;
      entry[1] = kept[i].track.head;
      entry[2] = kept[i].sector;
      entry[3] = kind->first;
      boot::Put32(entry, 4, static_cast<std::uint32_t>(kept[i].times));
    }
  }
  AtomicFile out;
  if (out.Open(path) && out.Write(file.data(), file.size()) && out.Commit(durable)) return 0;
  return out.error() ? out.error() : EIO;
}

}  // namespace kvx
