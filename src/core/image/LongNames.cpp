#include "image/LongNames.h"

#include "image/DirEntry.h"
#include "image/HostNames.h"
#include "shell/CodePage.h"

#include <algorithm>
#include <cstring>

namespace kvx {

namespace {

// Where the 13 characters of a long-name entry are: 5, 6 and 2 units.
constexpr std::size_t kCharOffsets[lfn::kCharsPerEntry] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

std::u16string EntryChars(const std::uint8_t* e) {
  std::u16string chars;
  for (std::size_t at : kCharOffsets) chars += static_cast<char16_t>(e[at] | (e[at + 1] << 8));
  return chars;
}

bool IsLowerOem(char c, int codePage) { return UpperOem(c, codePage) != c; }
bool IsUpperOem(char c, int codePage) { return LowerOem(c, codePage) != c; }

// One part of an 8.3 name that fits it as typed: its upper-case bytes and
// the cases of its letters; nothing when it holds what a short name cannot.
struct FittedPart {
  std::string upper;
  bool lower = false;
  bool mixed = false;  // lower and upper case letters both
};
std::optional<FittedPart> FitPart(const std::string& oem, std::size_t room, int codePage) {
  if (oem.size() > room) return std::nullopt;
  FittedPart part;
  bool upper = false;
  for (char c : oem) {
    if (c == '\0' || !ShortNameCanHold(static_cast<unsigned char>(c))) return std::nullopt;
    part.lower = part.lower || IsLowerOem(c, codePage);
    upper = upper || IsUpperOem(c, codePage);
    part.upper += UpperOem(c, codePage);
  }
  part.mixed = part.lower && upper;
  return part;
}

// An 8.3 name as text, each part lowered or not. Built in place: every
// listed entry goes through here.
std::string ShortText(const std::uint8_t* name8, const std::uint8_t* ext3, bool lowerBase, bool lowerExt,
                      int codePage) {
  char oem[12];
  std::size_t n = 0;
  bool ascii = true;
  auto part = [&](const std::uint8_t* bytes, int size, bool lower, bool first) {
    for (int i = 0; i < size && bytes[i] != ' ' && bytes[i] != 0; ++i) {
      const char c = static_cast<char>(first && i == 0 && bytes[i] == 0x05 ? entry::kDeleted : bytes[i]);
      oem[n] = lower ? LowerOem(c, codePage) : c;
      ascii = ascii && static_cast<unsigned char>(oem[n]) < 0x80;
      ++n;
    }
  };
  part(name8, 8, lowerBase, true);
  const std::size_t base = n;
  oem[n++] = '.';
  part(ext3, 3, lowerExt, false);
  if (n == base + 1) n = base;
  return ascii ? std::string(oem, n) : OemToUtf8(std::string_view(oem, n), codePage);
}

ShortName MakeShortName(const std::string& base, const std::string& ext) {
  ShortName n;
  n.name.fill(' ');
  n.ext.fill(' ');
  std::memcpy(n.name.data(), base.data(), std::min<std::size_t>(base.size(), 8));
  std::memcpy(n.ext.data(), ext.data(), std::min<std::size_t>(ext.size(), 3));
  if (n.name[0] == entry::kDeleted) n.name[0] = 0x05;  // 0xE5 first would read as deleted
  return n;
}

// The characters of a part of a name a short name keeps: upper case, blanks
// (and with dropDots, dots) left out, every other invalid one as '_'.
std::string ShortCharacters(const std::string& oem, bool dropDots, int codePage) {
  std::string out;
  for (char c : oem) {
    if (c == ' ' || (dropDots && c == '.')) continue;
    if (c == '\0' || !ShortNameCanHold(static_cast<unsigned char>(c))) c = '_';
    out += UpperOem(c, codePage);
  }
  return out;
}

// The first free basis~N: ~1 to ~9, then ~10 and on with the basis cut to fit.
ShortName WithTail(const std::string& basis, const std::string& ext,
                   const std::function<bool(const ShortName&)>& taken) {
  for (unsigned long n = 1;; ++n) {
    const std::string tail = "~" + std::to_string(n);
    if (tail.size() >= 8) return MakeShortName("_" + tail.substr(tail.size() - 7), ext);
    const ShortName candidate = MakeShortName(basis.substr(0, 8 - tail.size()) + tail, ext);
    if (!taken(candidate)) return candidate;
  }
}

// Case folding enough for file names: ASCII and Latin-1 letters.
std::u16string Folded(std::string_view name) {
  std::u16string text = Utf8ToUtf16(name);
  for (char16_t& c : text) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c = static_cast<char16_t>(c - 0x20);
  }
  return text;
}

}  // namespace

std::uint8_t ShortNameChecksum(const std::uint8_t* name11) {
  std::uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + name11[i]);
  return sum;
}

bool LongNameReader::Take(const std::uint8_t* e, std::uint32_t slot) {
  const std::uint8_t attributes = e[entry::kAttr];
  if (e[entry::kName] == entry::kDeleted || (attributes & attr::kVolumeLabel && attributes != attr::kLongName)) {
    count_ = 0;
    return true;
  }
  if (attributes != attr::kLongName) return false;
  const std::uint8_t order = e[lfn::kOrder];
  if (order & lfn::kLast) {
    const unsigned n = order & 0x3F;
    count_ = 0;
    if (n == 0 || n > lfn::kMaxEntries) return true;
    count_ = n;
    sum_ = e[lfn::kChecksum];
    firstSlot_ = slot;
    parts_[n - 1] = EntryChars(e);
    next_ = n - 1;
  } else if (count_ != 0 && next_ != 0 && order == next_ && e[lfn::kChecksum] == sum_) {
    parts_[next_ - 1] = EntryChars(e);
    --next_;
  } else {
    count_ = 0;
  }
  return true;
}

std::optional<LongNameReader::Found> LongNameReader::Finish(const std::uint8_t* shortEntry) {
  const unsigned count = count_;
  count_ = 0;
  if (count == 0 || next_ != 0 || ShortNameChecksum(shortEntry) != sum_) return std::nullopt;
  std::u16string name;
  for (unsigned i = 0; i < count; ++i) name += parts_[i];
  name.resize(std::min(name.find(u'\0'), name.size()));
  if (name.empty()) return std::nullopt;
  return Found{Utf16ToUtf8(name), firstSlot_};
}

bool LongNameRefuses(char16_t c) { return c < 0x20 || (c < 0x80 && std::strchr("\\/:*?\"<>|", char(c))); }

std::vector<RawEntry32> LongNameEntries(std::u16string_view name, const std::uint8_t* short11) {
  name = name.substr(0, lfn::kMaxChars);
  const std::size_t count = (name.size() + lfn::kCharsPerEntry - 1) / lfn::kCharsPerEntry;
  const std::uint8_t sum = ShortNameChecksum(short11);
  std::vector<RawEntry32> entries;
  for (std::size_t order = count; order >= 1; --order) {
    RawEntry32 e{};
    e[lfn::kOrder] = static_cast<std::uint8_t>(order | (order == count ? lfn::kLast : 0));
    e[entry::kAttr] = attr::kLongName;
    e[lfn::kChecksum] = sum;
    for (std::size_t i = 0; i < lfn::kCharsPerEntry; ++i) {
      const std::size_t at = (order - 1) * lfn::kCharsPerEntry + i;
      // The name ends with one 0 unit, then 0xFFFF fills the entry.
      const char16_t c = at < name.size() ? name[at] : at == name.size() ? u'\0' : u'\xFFFF';
      e[kCharOffsets[i]] = static_cast<std::uint8_t>(c);
      e[kCharOffsets[i] + 1] = static_cast<std::uint8_t>(c >> 8);
    }
    entries.push_back(e);
  }
  return entries;
}

NewName NameForHost(std::string_view hostName, int codePage, bool longNames,
                    const std::function<bool(const ShortName&)>& taken) {
  const std::size_t slash = hostName.rfind('/');
  std::string_view base = slash == std::string_view::npos ? hostName : hostName.substr(slash + 1);
  NewName result;
  if (!longNames) {
    // As host names were always mapped, with a tail rather than a clash.
    result.shortName = ShortNameForHost(base, codePage);
    if (taken(result.shortName)) {
      const auto& n = result.shortName.name;
      const std::string basis(n.begin(), std::find(n.begin(), n.end(), ' '));
      const std::string ext(result.shortName.ext.begin(), result.shortName.ext.end());
      result.shortName = WithTail(basis.empty() ? "_" : basis, ext, taken);
    }
    return result;
  }
  // Trailing dots and blanks are no part of a name, as Windows and Linux have it.
  while (!base.empty() && (base.back() == '.' || base.back() == ' ')) base.remove_suffix(1);
  if (base.empty()) base = "_";
  const std::string oem = Utf8ToOem(base, codePage, '\0');

  result.longName = Utf8ToUtf16(base);
  for (char16_t& c : result.longName)
    if (LongNameRefuses(c)) c = u'_';
  if (result.longName.size() > lfn::kMaxChars) result.longName.resize(lfn::kMaxChars);

  // A name that is an 8.3 name as typed keeps it as its short name: alone,
  // with case flags for a part in lower case, or with long-name entries for
  // the exact case when a part mixes cases or lowers letters beyond ASCII
  // (readers such as mtools lower only A-Z under the flags).
  const std::size_t dot = oem.find('.');
  const bool oneDot = dot == std::string::npos || (dot != 0 && oem.find('.', dot + 1) == std::string::npos);
  if (oneDot) {
    const auto name = FitPart(oem.substr(0, dot), 8, codePage);
    const auto ext = dot == std::string::npos ? FittedPart{} : FitPart(oem.substr(dot + 1), 3, codePage);
    if (name && ext && !name->upper.empty()) {
      result.shortName = MakeShortName(name->upper, ext->upper);
      if (!taken(result.shortName)) {
        const auto beyondAscii = [](std::string_view part) {
          return std::any_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        };
        const std::string_view base83 = std::string_view(oem).substr(0, dot);
        const std::string_view ext3 = dot == std::string::npos ? std::string_view() : std::string_view(oem).substr(dot + 1);
        if (name->mixed || ext->mixed || (name->lower && beyondAscii(base83)) || (ext->lower && beyondAscii(ext3)))
          return result;
        result.longName.clear();
        result.caseFlags = static_cast<std::uint8_t>((name->lower ? caseflag::kLowerBase : 0) |
                                                     (ext->lower ? caseflag::kLowerExt : 0));
        return result;
      }
    }
  }
  // Otherwise the short name keeps the valid characters, with a tail: the
  // last dot starts the extension, other dots and blanks go.
  std::string stem = oem;
  while (!stem.empty() && stem.front() == '.') stem.erase(stem.begin());
  const std::size_t last = stem.rfind('.');
  std::string basis = ShortCharacters(stem.substr(0, last), true, codePage);
  const std::string ext = last == std::string::npos ? "" : ShortCharacters(stem.substr(last + 1), false, codePage);
  if (basis.empty()) basis = "_";
  result.shortName = WithTail(basis, ext.substr(0, 3), taken);
  return result;
}

std::string ShownShortName(const std::uint8_t* name8, const std::uint8_t* ext3, std::uint8_t caseFlags,
                           int codePage) {
  // Without case flags every letter shows in lower case.
  const bool anyFlag = (caseFlags & (caseflag::kLowerBase | caseflag::kLowerExt)) != 0;
  return ShortText(name8, ext3, !anyFlag || (caseFlags & caseflag::kLowerBase),
                   !anyFlag || (caseFlags & caseflag::kLowerExt), codePage);
}

std::string CasedShortName(const std::uint8_t* name8, const std::uint8_t* ext3, std::uint8_t caseFlags,
                           int codePage) {
  return ShortText(name8, ext3, caseFlags & caseflag::kLowerBase, caseFlags & caseflag::kLowerExt, codePage);
}

std::string StoredShortName(const std::uint8_t* name8, const std::uint8_t* ext3, int codePage) {
  return ShortText(name8, ext3, false, false, codePage);
}

bool SameFileName(std::string_view a, std::string_view b) { return Folded(a) == Folded(b); }

}  // namespace kvx
