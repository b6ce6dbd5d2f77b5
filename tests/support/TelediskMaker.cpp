#include "support/TelediskMaker.h"

#include "imagefile/LzssHuffman.h"
#include "imagefile/TelediskFormat.h"

#include <algorithm>

namespace kvx::test {

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Entries of (count, 2-byte pattern).
Bytes RepeatedPairs(const Bytes& data) {
  Bytes out;
  for (std::size_t at = 0; at < data.size();) {
    unsigned count = 1;
    while (at + 2 * (count + 1) <= data.size() && count < 0xFFFF && data[at + 2 * count] == data[at] &&
           data[at + 2 * count + 1] == data[at + 1])
      ++count;
    Put16(out, count);
    out.push_back(data[at]);
    out.push_back(data[at + 1]);
    at += 2 * count;
  }
  return out;
}

// Entries of literal stretches (0, n, bytes) and repeated blocks of 2 or 4
// bytes (k, count, 2k bytes).
Bytes Runs(const Bytes& data) {
  Bytes out;
  std::size_t literalStart = 0, at = 0;
  auto flush = [&](std::size_t end) {
    while (literalStart < end) {
      const std::size_t n = std::min<std::size_t>(255, end - literalStart);
      out.insert(out.end(), {0, static_cast<std::uint8_t>(n)});
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(literalStart),
                 data.begin() + static_cast<std::ptrdiff_t>(literalStart + n));
      literalStart += n;
    }
  };
  while (at < data.size()) {
    std::size_t bestBlock = 0, bestCount = 0;
    for (std::size_t block : {2u, 4u}) {
      std::size_t count = 1;
      while (count < 255 && at + block * (count + 1) <= data.size() &&
             std::equal(data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(at + block),
                        data.begin() + static_cast<std::ptrdiff_t>(at + block * count)))
        ++count;
      if (count >= 3 && block * count > bestBlock * bestCount) bestBlock = block, bestCount = count;
    }
    if (bestCount == 0) {
      ++at;
      continue;
    }
    flush(at);
    out.insert(out.end(), {static_cast<std::uint8_t>(bestBlock / 2), static_cast<std::uint8_t>(bestCount)});
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + bestBlock));
    at += bestBlock * bestCount;
    literalStart = at;
  }
  flush(data.size());
  return out;
}

class BitWriter {
public:
  void Bit(unsigned bit) {
    if (used_ % 8 == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
    ++used_;
  }
  void Bits(unsigned value, unsigned count) {
    for (unsigned i = count; i-- > 0;) Bit((value >> i) & 1u);
  }
  Bytes Take() { return std::move(bytes_); }

private:
  Bytes bytes_;
  std::size_t used_ = 0;
};

void PutSymbol(lzhuf::AdaptiveTree& tree, BitWriter& out, unsigned symbol) {
  std::vector<unsigned> path;  // from the leaf up
  for (unsigned node = tree.Parent(symbol + lzhuf::kNodes); node != lzhuf::kRoot; node = tree.Parent(node))
    path.push_back(node & 1u);
  for (auto bit = path.rbegin(); bit != path.rend(); ++bit) out.Bit(*bit);
  tree.Update(symbol);
}

}  // namespace

Bytes PackLzssHuffman(const Bytes& bytes, unsigned farthestMatch) {
  using namespace lzhuf;
  // Before the data, the window holds spaces that matches may reach back to.
  const long preset = kWindow - kLongestMatch;
  auto at = [&](long i) { return i < 0 ? kWindowFiller : bytes[static_cast<std::size_t>(i)]; };
  AdaptiveTree tree;
  BitWriter out;
  for (long p = 0; p < static_cast<long>(bytes.size());) {
    const long longest = std::min<long>(kLongestMatch, static_cast<long>(bytes.size()) - p);
    long bestLength = 0, bestFrom = 0;
    const long farthest = std::min<long>(farthestMatch, kWindow);
    for (long from = p - 1; from >= std::max<long>(p - farthest, -preset) && bestLength < longest; --from) {
      long n = 0;
      while (n < longest && at(from + n) == bytes[static_cast<std::size_t>(p + n)]) ++n;
      if (n > bestLength) bestLength = n, bestFrom = from;
    }
    if (bestLength < static_cast<long>(kShortestMatch)) {
      PutSymbol(tree, out, bytes[static_cast<std::size_t>(p)]);
      ++p;
      continue;
    }
    PutSymbol(tree, out, kFirstLengthSymbol + static_cast<unsigned>(bestLength) - kShortestMatch);
    const unsigned position = static_cast<unsigned>(p - bestFrom - 1);
    const PositionCode code = UpperPositionCode(position >> kLowPositionBits);
    out.Bits(code.bits >> (8 - code.length), code.length);
    out.Bits(position & ((1u << kLowPositionBits) - 1), kLowPositionBits);
    p += bestLength;
  }
  return out.Take();
}

Bytes MakeTeledisk(const Td0Options& options, const std::vector<Td0Track>& tracks) {
  Bytes body;
  if (!options.comment.empty()) {
    Bytes block{0, 0, 0, 0, 103, 4, 12, 10, 30, 0};  // 12 May 2003, 10:30:00
    for (char c : options.comment) block.push_back(c == '\n' ? 0 : static_cast<std::uint8_t>(c));
    block.push_back(0);
    const std::size_t length = block.size() - td0::kCommentHeaderBytes;
    block[2] = static_cast<std::uint8_t>(length);
    block[3] = static_cast<std::uint8_t>(length >> 8);
    const std::uint16_t crc = td0::Crc(std::span(block).subspan(2));
    block[0] = static_cast<std::uint8_t>(crc);
    block[1] = static_cast<std::uint8_t>(crc >> 8);
    body.insert(body.end(), block.begin(), block.end());
  }
  for (const Td0Track& t : tracks) {
    const std::uint8_t header[] = {static_cast<std::uint8_t>(t.sectors.size()), t.cylinder, t.head};
    body.insert(body.end(), std::begin(header), std::end(header));
    body.push_back(static_cast<std::uint8_t>(td0::Crc(header)));
    for (const Td0Sector& s : t.sectors) {
      const auto crc = static_cast<std::uint8_t>(td0::Crc(s.data) + (s.wrongCrc ? 1 : 0));
      body.insert(body.end(), {s.cylinder, s.head, s.number, s.sizeCode, s.flags, crc});
      if (s.flags & (td0::kFlagSkipped | td0::kFlagNoData)) continue;
      std::uint8_t encoding = s.encoding;
      Bytes encoded = encoding == td0::kRawData ? s.data
                      : encoding == td0::kRepeatedPairs ? RepeatedPairs(s.data)
                                                        : Runs(s.data);
      // As Teledisk does, an encoding that would grow the data is not used.
      if (encoded.size() > s.data.size()) {
        encoding = td0::kRawData;
        encoded = s.data;
      }
      Put16(body, static_cast<unsigned>(encoded.size() + 1));
      body.push_back(encoding);
      body.insert(body.end(), encoded.begin(), encoded.end());
    }
  }
  body.push_back(td0::kEndOfTracks);

  Bytes file{static_cast<std::uint8_t>(options.advanced ? 't' : 'T'), static_cast<std::uint8_t>(options.advanced ? 'd' : 'D'),
             0, 0x5A, 0x21, 0x00, 0x03,
             static_cast<std::uint8_t>(options.comment.empty() ? 0 : td0::kCommentFlag), 0, options.sides};
  Put16(file, td0::Crc(file));
  const Bytes packed = options.advanced ? PackLzssHuffman(body, options.farthestMatch) : body;
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}

std::vector<Td0Track> Td0TracksOf(const Bytes& raw, unsigned heads, unsigned sectorsPerTrack) {
  std::vector<Td0Track> tracks;
  const std::size_t trackBytes = std::size_t{512} * sectorsPerTrack;
  unsigned turn = 0;
  for (std::size_t t = 0; t * trackBytes < raw.size(); ++t) {
    Td0Track track;
    track.cylinder = static_cast<std::uint8_t>(t / heads);
    track.head = static_cast<std::uint8_t>(t % heads);
    for (unsigned k = 0; k < sectorsPerTrack; ++k) {
      Td0Sector s;
      s.cylinder = track.cylinder;
      s.head = track.head;
      s.number = static_cast<std::uint8_t>(k + 1);
      const auto first = raw.begin() + static_cast<std::ptrdiff_t>(t * trackBytes + k * 512);
      s.data.assign(first, first + 512);
      s.encoding = RepeatedPairs(s.data).size() == 4 ? td0::kRepeatedPairs
                                                      : static_cast<std::uint8_t>(turn++ % 2 ? td0::kRuns : td0::kRawData);
      track.sectors.push_back(std::move(s));
    }
    tracks.push_back(std::move(track));
  }
  return tracks;
}

}  // namespace kvx::test
