#include "imagefile/TelediskReader.h"

#include "imagefile/ByteCursor.h"
#include "imagefile/LzssHuffman.h"
#include "imagefile/TelediskFormat.h"
#include "imagefile/TrackLayout.h"

namespace kvx {

std::uint16_t td0::Crc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0;
  for (std::uint8_t b : bytes) {
    crc ^= static_cast<std::uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0xA097 : crc << 1);
  }
  return crc;
}

bool IsTelediskFile(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= td0::kHeaderBytes &&
         ((bytes[0] == 'T' && bytes[1] == 'D') || (bytes[0] == 't' && bytes[1] == 'd'));
}

namespace {

std::string CommentText(std::span<const std::uint8_t> text) {
  std::string comment;
  for (std::uint8_t c : text) comment += c == 0 ? '\n' : static_cast<char>(c);
  while (!comment.empty() && (comment.back() == '\n' || comment.back() == '\r')) comment.pop_back();
  return comment;
}

// Unpacks a sector's data block into `size` bytes; false when the block
// does not describe exactly that many.
bool ExpandSector(std::uint8_t method, std::span<const std::uint8_t> block, std::uint32_t size,
                  std::vector<std::uint8_t>& out) {
  out.clear();
  ByteCursor in(block);
  std::span<const std::uint8_t> piece;
  if (method == td0::kRawData) {
    if (!in.Take(size, piece)) return false;
    out.assign(piece.begin(), piece.end());
    return true;
  }
  while (out.size() < size) {
    std::uint16_t count = 0;
    if (method == td0::kRepeatedPairs) {
      if (!in.Word(count) || !in.Take(2, piece)) return false;
    } else {
      std::uint8_t kind, n;
      if (!in.Byte(kind) || !in.Byte(n)) return false;
      if (kind == 0) {  // n bytes as they are
        count = 1;
        if (!in.Take(n, piece)) return false;
      } else {  // 2 * kind bytes, n times
        count = n;
        if (!in.Take(2u * kind, piece)) return false;
      }
    }
    if (out.size() + std::size_t{count} * piece.size() > size) return false;
    for (std::uint16_t i = 0; i < count; ++i) out.insert(out.end(), piece.begin(), piece.end());
  }
  return true;
}

std::string ReadSector(ByteCursor& in, const std::string& where, RecordedSector& sector) {
  std::uint8_t cylinder, head, number, sizeCode, flags, crc;
  if (!in.Byte(cylinder) || !in.Byte(head) || !in.Byte(number) || !in.Byte(sizeCode) || !in.Byte(flags) ||
      !in.Byte(crc))
    return where + ": the file ends inside a sector header";
  sector.number = number;
  const std::string name = where + ": sector " + std::to_string(number);
  if (sizeCode > td0::kMaxSizeCode) return name + " has an unknown size code " + std::to_string(sizeCode);
  sector.bytes = 128u << sizeCode;
  if (flags & td0::kFlagSkipped) sector.skipped = true;
  if (flags & (td0::kFlagSkipped | td0::kFlagNoData)) return "";

  std::uint16_t length;
  std::uint8_t method;
  std::span<const std::uint8_t> block;
  if (!in.Word(length) || length == 0 || !in.Byte(method) || !in.Take(length - 1u, block))
    return name + ": the file ends inside its data";
  if (method > td0::kRuns) return name + " has an unknown data encoding " + std::to_string(method);
  if (!ExpandSector(method, block, sector.bytes, sector.data))
    return name + ": its data does not make " + std::to_string(sector.bytes) + " bytes";
  // Data read with an error, or changed since, is damaged.
  sector.dataError = (flags & td0::kFlagDataError) || (td0::Crc(sector.data) & 0xFF) != crc;
  return "";
}

std::string ReadTracks(ByteCursor& in, std::vector<RecordedTrack>& tracks) {
  std::uint64_t recorded = 0;  // sector bytes unpacked so far
  for (;;) {
    std::uint8_t count, cylinder, head, crc;
    if (!in.Byte(count)) return "the file ends before its last track";
    if (count == td0::kEndOfTracks) return "";
    if (!in.Byte(cylinder) || !in.Byte(head) || !in.Byte(crc)) return "the file ends inside a track header";
    const std::uint8_t fields[] = {count, cylinder, head};
    const std::string where = TrackName(cylinder, head & td0::kTrackHeadMask);
    if ((td0::Crc(fields) & 0xFF) != crc) return where + ": the track header is damaged";
    if ((head & td0::kTrackHeadMask) > 1) return where + ": no such head";
    if (tracks.size() == kMaxRecordedTracks) return "more tracks than a floppy has";
    RecordedTrack& track = tracks.emplace_back();
    track.cylinder = cylinder;
    track.head = head & td0::kTrackHeadMask;
    track.sectors.resize(count);
    for (RecordedSector& sector : track.sectors) {
      if (std::string why = ReadSector(in, where, sector); !why.empty()) return why;
      // Repeated patterns describe many bytes with few: bound what they may describe.
      if ((recorded += sector.data.size()) > kMaxImageFileBytes) return "more sectors than a floppy holds";
    }
  }
}

}  // namespace

DecodeResult ReadTeledisk(std::span<const std::uint8_t> bytes) {
  if (!IsTelediskFile(bytes)) return DecodeFailure("not a Teledisk file");
  const std::span<const std::uint8_t> header = bytes.first(td0::kHeaderBytes);
  if (td0::Crc(header.first(td0::kHeaderCrc)) != (header[td0::kHeaderCrc] | header[td0::kHeaderCrc + 1] << 8))
    return DecodeFailure("Teledisk: the file header is damaged");
  if (header[td0::kSequence] != 0)
    return DecodeFailure("Teledisk: this is volume " + std::to_string(header[td0::kSequence] + 1) +
                         " of a set; sets of several files are not read");
  const bool advanced = bytes[0] == 't';
  DecodeResult result;
  result.image.facts.containers = {advanced ? ImageContainer::TelediskAdvanced : ImageContainer::Teledisk};

  std::span<const std::uint8_t> body = bytes.subspan(td0::kHeaderBytes);
  lzhuf::Unpacked unpacked;
  if (advanced) {
    unpacked = lzhuf::Unpack(body, kMaxImageFileBytes);
    if (!unpacked.error.empty()) return DecodeFailure("Teledisk: " + unpacked.error);
    body = unpacked.bytes;
  }
  ByteCursor in(body);
  if (header[td0::kStepping] & td0::kCommentFlag) {
    std::span<const std::uint8_t> commentHeader, text;
    if (!in.Take(td0::kCommentHeaderBytes, commentHeader) ||
        !in.Take(commentHeader[2] | commentHeader[3] << 8, text))
      return DecodeFailure("Teledisk: the file ends inside the comment");
    result.image.facts.comment = CommentText(text);
  }
  std::vector<RecordedTrack> tracks;
  if (std::string why = ReadTracks(in, tracks); !why.empty()) return DecodeFailure("Teledisk: " + why);
  if (std::string why = LayOutTracks(tracks, result.image); !why.empty()) return DecodeFailure("Teledisk: " + why);
  return result;
}

}  // namespace kvx
