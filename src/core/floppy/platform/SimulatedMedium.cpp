#include "floppy/platform/SimulatedMedium.h"

#include "image/BootSectorLayout.h"
#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "shell/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace kvx {

namespace {
constexpr char kMagic[8] = {'K', 'V', 'X', 'F', 'L', 'O', 'P', 'Y'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kEntryBytes = 40;  // one track in the table
constexpr std::uint8_t kProtectedFlag = 0x01;
constexpr std::uint8_t kFill = 0xF6;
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

void SimulatedMedium::FormatTrack(std::uint8_t cylinder, std::uint8_t head, const std::vector<std::uint8_t>& ids,
                                  std::uint8_t sizeCode) {
  Track& t = track(cylinder, head);
  t.ids.assign(ids.begin(), ids.begin() + std::min<std::size_t>(ids.size(), kMaxSectors));
  t.sizeCode = sizeCode;
  t.data.assign(t.ids.size() * kSectorBytes, kFill);
}

bool SimulatedMedium::FormatAs(std::size_t row) {
  const FormatRow& r = FormatTable.at(row);
  if (r.cylinders > cylinders_ || r.sectorsPerTrack > kMaxSectors) return false;
  std::vector<std::uint8_t> ids(r.sectorsPerTrack);
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint8_t>(i + 1);
  for (std::uint8_t c = 0; c < r.cylinders; ++c)
    for (std::uint8_t h = 0; h < r.heads; ++h) FormatTrack(c, h, ids);
  ImageStore image;
  if (!CreateEmptyImage(image, row)) return false;
  const std::uint32_t trackBytes = r.sectorsPerTrack * kSectorBytes;
  for (std::uint8_t c = 0; c < r.cylinders; ++c)
    for (std::uint8_t h = 0; h < r.heads; ++h)
      image.ReadBytes((c * r.heads + h) * trackBytes, trackBytes, track(c, h).data.data());
  return true;
}

bool SimulatedMedium::ReadAll(std::uint8_t cylinders, std::uint8_t heads, std::uint8_t sectors,
                              std::vector<std::uint8_t>& out) const {
  out.clear();
  if (cylinders > cylinders_ || heads > kHeads) return false;
  for (std::uint8_t c = 0; c < cylinders; ++c)
    for (std::uint8_t h = 0; h < heads; ++h)
      for (std::uint8_t s = 1; s <= sectors; ++s) {
        const Track& t = track(c, h);
        const int at = t.Find(s);
        if (at < 0) return false;
        out.insert(out.end(), t.data.begin() + at * kSectorBytes, t.data.begin() + (at + 1) * kSectorBytes);
      }
  return true;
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
  if (boot::Get16(file.data(), 8) != kVersion) return damaged("unknown version");
  const std::uint8_t cylinders = file[11];
  if (cylinders == 0 || cylinders > kMaxCylinders) return damaged("bad cylinder count");
  const std::size_t tableBytes = std::size_t{cylinders} * kHeads * kEntryBytes;
  if (file.size() < kHeaderBytes + tableBytes) return damaged("track table cut short");
  std::vector<Track> tracks(std::size_t{cylinders} * kHeads);
  std::size_t at = kHeaderBytes + tableBytes;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const std::uint8_t* entry = file.data() + kHeaderBytes + i * kEntryBytes;
    const std::uint8_t count = entry[0];
    if (count > kMaxSectors) return damaged("a track with more than 36 sectors");
    tracks[i].sizeCode = entry[1];
    tracks[i].ids.assign(entry + 4, entry + 4 + count);
    const std::size_t bytes = std::size_t{count} * kSectorBytes;
    if (file.size() - at < bytes) return damaged("sector data cut short");
    tracks[i].data.assign(file.begin() + at, file.begin() + at + bytes);
    at += bytes;
  }
  if (at != file.size()) return damaged("extra bytes at the end");
  cylinders_ = cylinders;
  tracks_ = std::move(tracks);
  writeProtected = (file[10] & kProtectedFlag) != 0;
  serial = boot::Get32(file.data(), 12);
  return true;
}

bool SimulatedMedium::Save(const std::string& path, std::string& error) const {
  std::vector<std::uint8_t> file(kHeaderBytes + tracks_.size() * kEntryBytes, 0);
  std::copy(std::begin(kMagic), std::end(kMagic), file.begin());
  boot::Put16(file.data(), 8, kVersion);
  file[10] = writeProtected ? kProtectedFlag : 0;
  file[11] = cylinders_;
  boot::Put32(file.data(), 12, serial);
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    std::uint8_t* entry = file.data() + kHeaderBytes + i * kEntryBytes;
    entry[0] = static_cast<std::uint8_t>(tracks_[i].ids.size());
    entry[1] = tracks_[i].sizeCode;
    std::copy(tracks_[i].ids.begin(), tracks_[i].ids.end(), entry + 4);
  }
  for (const Track& t : tracks_) file.insert(file.end(), t.data.begin(), t.data.end());
  AtomicFile out;
  if (out.Open(path) && out.Write(file.data(), file.size()) && out.Commit()) return true;
  error = path + ": " + std::strerror(out.error() ? out.error() : EIO);
  return false;
}

}  // namespace kvx
