#include "imagefile/ImageDiskWriter.h"

#include "imagefile/ImageDiskFormat.h"

#include <algorithm>
#include <cstdio>

namespace kvx {

namespace {

constexpr std::uint64_t kMaxDdTrackBytes = 11 * 512;  // 250 kbps holds at most this per track
constexpr std::uint64_t kMaxHdTrackBytes = 21 * 512;  // 500 kbps

int SizeCode(std::uint32_t bytes) {
  for (int code = 0; code <= imd::kMaxSizeCode; ++code)
    if ((128u << code) == bytes) return code;
  return -1;
}

std::string HeaderLine(std::time_t made) {
  std::tm local{};
  localtime_r(&made, &local);
  char line[80];
  std::snprintf(line, sizeof line, "IMD Kavornix %s: %02d/%02d/%04d %02d:%02d:%02d\r\n", KAVORNIX_VERSION,
                local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return line;
}

}  // namespace

ImageDiskFile WriteImageDisk(std::span<const std::uint8_t> raw, const DiskGeometry& g, const std::string& comment,
                             std::time_t made) {
  ImageDiskFile file;
  const int sizeCode = SizeCode(g.sectorBytes);
  if (sizeCode < 0) file.error = "ImageDisk has no sectors of " + std::to_string(g.sectorBytes) + " bytes";
  else if (g.sectorsPerTrack == 0 || g.sectorsPerTrack > 255 || g.firstSector + g.sectorsPerTrack > 256)
    file.error = "ImageDisk cannot number " + std::to_string(g.sectorsPerTrack) + " sectors per track";
  else if (g.cylinders == 0 || g.cylinders > 256 || g.heads == 0 || g.heads > 2)
    file.error = "ImageDisk cannot hold " + std::to_string(g.cylinders) + " cylinders and " +
                 std::to_string(g.heads) + " heads";
  else if (g.TrackBytes() > kMaxHdTrackBytes)
    file.error = "ImageDisk has no data rate for tracks of " + std::to_string(g.sectorsPerTrack) + " sectors";
  else if (raw.size() < g.TotalBytes())
    file.error = "the image is shorter than its geometry";
  if (!file.error.empty()) return file;

  std::vector<std::uint8_t>& out = file.bytes;
  const std::string header = HeaderLine(made) + comment;
  out.assign(header.begin(), header.end());
  out.push_back(imd::kCommentEnd);
  const std::uint8_t mode = g.TrackBytes() <= kMaxDdTrackBytes ? imd::kMode250Mfm : imd::kMode500Mfm;
  const std::uint8_t* sector = raw.data();
  for (std::uint32_t c = 0; c < g.cylinders; ++c) {
    for (std::uint32_t h = 0; h < g.heads; ++h) {
      out.insert(out.end(), {mode, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(h),
                             static_cast<std::uint8_t>(g.sectorsPerTrack), static_cast<std::uint8_t>(sizeCode)});
      for (std::uint32_t k = 0; k < g.sectorsPerTrack; ++k) out.push_back(static_cast<std::uint8_t>(g.firstSector + k));
      for (std::uint32_t k = 0; k < g.sectorsPerTrack; ++k, sector += g.sectorBytes) {
        const bool alike = std::all_of(sector, sector + g.sectorBytes, [&](std::uint8_t b) { return b == sector[0]; });
        if (alike) {
          out.insert(out.end(), {imd::kCompressed, sector[0]});
        } else {
          out.push_back(imd::kNormal);
          out.insert(out.end(), sector, sector + g.sectorBytes);
        }
      }
    }
  }
  return file;
}

}  // namespace kvx
