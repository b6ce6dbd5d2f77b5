#include "imagefile/ImageDiskReader.h"

#include "imagefile/ByteCursor.h"
#include "imagefile/ImageDiskFormat.h"
#include "imagefile/TrackLayout.h"

#include <algorithm>
#include <cstring>

namespace kvx {

bool IsImageDiskFile(std::span<const std::uint8_t> bytes) {
  const std::size_t n = sizeof imd::kSignature - 1;
  return bytes.size() >= n && std::memcmp(bytes.data(), imd::kSignature, n) == 0;
}

namespace {

// The comment: the text after the header line, without trailing line breaks.
std::string CommentOf(std::span<const std::uint8_t> text) {
  std::string all(text.begin(), text.end());
  const std::size_t lineEnd = all.find('\n');
  std::string comment = lineEnd == std::string::npos ? "" : all.substr(lineEnd + 1);
  while (!comment.empty() && (comment.back() == '\r' || comment.back() == '\n')) comment.pop_back();
  return comment;
}

std::string ReadTrack(ByteCursor& in, RecordedTrack& track) {
  std::uint8_t mode, cylinder, head, count, sizeCode;
  if (!in.Byte(mode) || !in.Byte(cylinder) || !in.Byte(head) || !in.Byte(count) || !in.Byte(sizeCode))
    return "the file ends inside a track header";
  const std::string where = TrackName(cylinder, head & imd::kHeadMask);
  if (mode > imd::kMaxMode) return where + ": unknown mode " + std::to_string(mode);
  if ((head & ~(imd::kCylinderMapFlag | imd::kHeadMapFlag | imd::kHeadMask)) != 0)
    return where + ": unknown head value " + std::to_string(head);
  if (sizeCode > imd::kMaxSizeCode) return where + ": unknown sector size code " + std::to_string(sizeCode);
  track.cylinder = cylinder;
  track.head = head & imd::kHeadMask;
  const std::uint32_t bytes = 128u << sizeCode;

  std::span<const std::uint8_t> numbers, unused;
  if (!in.Take(count, numbers) || ((head & imd::kCylinderMapFlag) && !in.Take(count, unused)) ||
      ((head & imd::kHeadMapFlag) && !in.Take(count, unused)))
    return where + ": the file ends inside the sector maps";
  track.sectors.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    RecordedSector& s = track.sectors[i];
    s.number = numbers[i];
    s.bytes = bytes;
    std::uint8_t type;
    if (!in.Byte(type)) return where + ": the file ends before sector " + std::to_string(s.number);
    if (type > imd::kMaxRecordType)
      return where + ": sector " + std::to_string(s.number) + " has an unknown record type " + std::to_string(type);
    if (type == imd::kUnavailable) continue;
    s.dataError = imd::HasDataError(type);
    std::span<const std::uint8_t> data;
    if (!in.Take(imd::IsCompressed(type) ? 1 : bytes, data))
      return where + ": the file ends inside sector " + std::to_string(s.number);
    if (imd::IsCompressed(type)) s.data.assign(bytes, data[0]);
    else s.data.assign(data.begin(), data.end());
  }
  return "";
}

}  // namespace

DecodeResult ReadImageDisk(std::span<const std::uint8_t> bytes) {
  if (!IsImageDiskFile(bytes)) return DecodeFailure("not an ImageDisk file");
  const auto end = std::find(bytes.begin(), bytes.end(), imd::kCommentEnd);
  if (end == bytes.end()) return DecodeFailure("ImageDisk: the comment has no end mark (1A)");
  DecodeResult result;
  result.image.facts.containers = {ImageContainer::ImageDisk};
  result.image.facts.comment = CommentOf(bytes.first(static_cast<std::size_t>(end - bytes.begin())));

  ByteCursor in(bytes.subspan(static_cast<std::size_t>(end - bytes.begin()) + 1));
  std::vector<RecordedTrack> tracks;
  std::uint64_t recorded = 0;  // sector bytes described so far
  while (!in.AtEnd()) {
    if (tracks.size() == kMaxRecordedTracks) return DecodeFailure("ImageDisk: more tracks than a floppy has");
    RecordedTrack track;
    if (std::string why = ReadTrack(in, track); !why.empty()) return DecodeFailure("ImageDisk: " + why);
    for (const RecordedSector& s : track.sectors) recorded += s.bytes;
    // Compressed records describe many bytes with few: bound what they may describe.
    if (recorded > kMaxImageFileBytes) return DecodeFailure("ImageDisk: more sectors than a floppy holds");
    tracks.push_back(std::move(track));
  }
  if (std::string why = LayOutTracks(tracks, result.image); !why.empty()) return DecodeFailure("ImageDisk: " + why);
  return result;
}

}  // namespace kvx
