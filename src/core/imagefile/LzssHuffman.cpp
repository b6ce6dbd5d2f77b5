#include "imagefile/LzssHuffman.h"

#include <algorithm>

namespace kvx::lzhuf {

namespace {

constexpr std::uint16_t kMaxFrequency = 0x8000;  // the root reaching this halves every count

// How many upper position values get codes of 3, 4, ... 8 bits.
constexpr std::array<unsigned, 6> kCodesOfLength = {1, 3, 8, 12, 24, 16};

// Codes are handed out in order, shortest first (a canonical code).
struct PositionTables {
  std::array<PositionCode, 64> code{};
  std::array<std::uint8_t, 256> upperByByte{};   // the upper value an 8-bit prefix starts with
  std::array<std::uint8_t, 256> lengthByByte{};  // and its code length
};

constexpr PositionTables MakePositionTables() {
  PositionTables t;
  unsigned value = 0, next = 0;  // next: the code as an 8-bit left-aligned number
  for (unsigned i = 0; i < kCodesOfLength.size(); ++i) {
    const unsigned length = 3 + i;
    for (unsigned n = 0; n < kCodesOfLength[i]; ++n, ++value) {
      t.code[value] = {static_cast<std::uint8_t>(next), static_cast<std::uint8_t>(length)};
      const unsigned span = 1u << (8 - length);
      for (unsigned b = next; b < next + span; ++b) {
        t.upperByByte[b] = static_cast<std::uint8_t>(value);
        t.lengthByByte[b] = static_cast<std::uint8_t>(length);
      }
      next += span;
    }
  }
  return t;
}

constexpr PositionTables kPositions = MakePositionTables();
static_assert(kPositions.code[63].bits == 0xFF && kPositions.code[63].length == 8, "the position code fills 8 bits");

class BitReader {
public:
  explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Bit(unsigned& bit) {
    if (at_ >= bytes_.size() * 8) return false;
    bit = (bytes_[at_ / 8] >> (7 - at_ % 8)) & 1u;
    ++at_;
    return true;
  }
  bool Bits(unsigned count, unsigned& value) {
    value = 0;
    for (unsigned i = 0; i < count; ++i) {
      unsigned bit;
      if (!Bit(bit)) return false;
      value = (value << 1) | bit;
    }
    return true;
  }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace

PositionCode UpperPositionCode(unsigned upper) { return kPositions.code.at(upper); }

AdaptiveTree::AdaptiveTree() {
  for (unsigned i = 0; i < kSymbols; ++i) {
    frequency_[i] = 1;
    child_[i] = static_cast<std::uint16_t>(i + kNodes);
    parent_[i + kNodes] = static_cast<std::uint16_t>(i);
  }
  for (unsigned i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
    frequency_[j] = static_cast<std::uint16_t>(frequency_[i] + frequency_[i + 1]);
    child_[j] = static_cast<std::uint16_t>(i);
    parent_[i] = parent_[i + 1] = static_cast<std::uint16_t>(j);
  }
  frequency_[kNodes] = 0xFFFF;
  parent_[kRoot] = 0;
}

void AdaptiveTree::Rebuild() {
  // The leaves, counts halved, to the front in their order.
  unsigned leaves = 0;
  for (unsigned i = 0; i < kNodes; ++i) {
    if (child_[i] < kNodes) continue;
    frequency_[leaves] = static_cast<std::uint16_t>((frequency_[i] + 1) / 2);
    child_[leaves] = child_[i];
    ++leaves;
  }
  // Join the two lightest nodes, keeping the list ordered by count.
  for (unsigned i = 0, j = kSymbols; j < kNodes; i += 2, ++j) {
    const auto sum = static_cast<std::uint16_t>(frequency_[i] + frequency_[i + 1]);
    unsigned k = j;
    while (sum < frequency_[k - 1]) --k;
    std::copy_backward(frequency_.begin() + k, frequency_.begin() + j, frequency_.begin() + j + 1);
    std::copy_backward(child_.begin() + k, child_.begin() + j, child_.begin() + j + 1);
    frequency_[k] = sum;
    child_[k] = static_cast<std::uint16_t>(i);
  }
  for (unsigned i = 0; i < kNodes; ++i) {
    const unsigned c = child_[i];
    parent_[c] = static_cast<std::uint16_t>(i);
    if (c < kNodes) parent_[c + 1] = static_cast<std::uint16_t>(i);
  }
}

void AdaptiveTree::Update(unsigned symbol) {
  if (frequency_[kRoot] == kMaxFrequency) Rebuild();
  unsigned node = parent_[symbol + kNodes];
  do {
    const std::uint16_t count = ++frequency_[node];
    // A node that now outweighs the next changes place with the last node
    // lighter than itself, children and all.
    if (count > frequency_[node + 1]) {
      unsigned other = node + 1;
      while (count > frequency_[other + 1]) ++other;
      frequency_[node] = frequency_[other];
      frequency_[other] = count;
      const unsigned mine = child_[node], theirs = child_[other];
      parent_[mine] = static_cast<std::uint16_t>(other);
      if (mine < kNodes) parent_[mine + 1] = static_cast<std::uint16_t>(other);
      parent_[theirs] = static_cast<std::uint16_t>(node);
      if (theirs < kNodes) parent_[theirs + 1] = static_cast<std::uint16_t>(node);
      child_[other] = static_cast<std::uint16_t>(mine);
      child_[node] = static_cast<std::uint16_t>(theirs);
      node = other;
    }
    node = parent_[node];
  } while (node != 0);
}

Unpacked Unpack(std::span<const std::uint8_t> packed, std::size_t maxBytes) {
  Unpacked result;
  std::vector<std::uint8_t>& out = result.bytes;
  std::array<std::uint8_t, kWindow> window;
  window.fill(kWindowFiller);
  unsigned at = kWindow - kLongestMatch;  // where the next byte goes in the window
  AdaptiveTree tree;
  BitReader in(packed);
  bool tooLarge = false;
  auto put = [&](std::uint8_t byte) {
    out.push_back(byte);
    window[at] = byte;
    at = (at + 1) % kWindow;
  };
  for (;;) {
    // A symbol: walk down from the root, one bit per level.
    unsigned node = tree.Child(kRoot), bit;
    bool complete = true;
    while (node < kNodes && (complete = in.Bit(bit))) node = tree.Child(node + bit);
    if (!complete) break;  // the input ends
    const unsigned symbol = node - kNodes;
    tree.Update(symbol);
    if (symbol < kFirstLengthSymbol) {
      if ((tooLarge = out.size() >= maxBytes)) break;
      put(static_cast<std::uint8_t>(symbol));
      continue;
    }
    // A match: the upper position bits by their code, then the rest.
    unsigned prefix, more;
    if (!in.Bits(8, prefix)) break;
    const unsigned length = kPositions.lengthByByte[prefix];
    if (!in.Bits(length - 2, more)) break;
    const unsigned low = ((prefix << (length - 2)) | more) & ((1u << kLowPositionBits) - 1);
    const unsigned distance = (kPositions.upperByByte[prefix] << kLowPositionBits | low) + 1;
    unsigned from = (at + kWindow - distance) % kWindow;
    const unsigned count = symbol - kFirstLengthSymbol + kShortestMatch;
    if ((tooLarge = out.size() + count > maxBytes)) break;
    for (unsigned k = 0; k < count; ++k, from = (from + 1) % kWindow) put(window[from]);
  }
  if (tooLarge) {
    result.error = "it unpacks to more than a floppy holds";
    out.clear();
  }
  return result;
}

}  // namespace kvx::lzhuf
