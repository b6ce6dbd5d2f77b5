#pragma once
// VFAT long names: the long-name entries (attribute 0x0F) standing before a
// short entry, the short names made for long ones (with numeric tails), and
// the case flags of byte 12 that let an 8.3 name show in lower case.

#include "image/DirEntry.h"
#include "image/EntryNames.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

namespace lfn {
inline constexpr std::size_t kOrder = 0x00;     // sequence number, from 1; kLast marks the entry first on disk
inline constexpr std::uint8_t kLast = 0x40;
inline constexpr std::size_t kChecksum = 0x0D;  // of the short entry's 11 name bytes
inline constexpr std::size_t kCharsPerEntry = 13;
inline constexpr std::size_t kMaxChars = 255;
inline constexpr std::size_t kMaxEntries = 20;  // 255 characters
}  // namespace lfn

namespace caseflag {
inline constexpr std::size_t kOffset = 0x0C;
inline constexpr std::uint8_t kLowerBase = 0x08;
inline constexpr std::uint8_t kLowerExt = 0x10;
}  // namespace caseflag

// Checksum of a short entry's 11 name bytes, as its long-name entries carry it.
std::uint8_t ShortNameChecksum(const std::uint8_t* name11);

// Gathers the long-name entries of a directory read in order and hands the
// long name to the short entry that follows them, when the run is whole
// (sequence numbers from N down to 1, one checksum) and the checksum is the
// short entry's. Broken, orphaned or out-of-order parts are dropped.
class LongNameReader {
public:
  struct Found {
    std::string name;        // UTF-8
    std::uint32_t firstSlot;  // where the run starts
  };
  // One entry that is not a short entry of a file or directory (a
  // long-name entry, a deleted entry, a label): true when it was one.
  bool Take(const std::uint8_t* entry, std::uint32_t slot);
  // A short entry: the long name that belongs to it, if any. Starts over.
  std::optional<Found> Finish(const std::uint8_t* shortEntry);

private:
  std::u16string parts_[lfn::kMaxEntries];
  unsigned count_ = 0;  // entries of the run, 0 when none is open
  unsigned next_ = 0;   // sequence number expected next
  std::uint8_t sum_ = 0;
  std::uint32_t firstSlot_ = 0;
};

// Characters a long name cannot hold (control characters and \ / : * ? " < > |).
bool LongNameRefuses(char16_t c);

// The long-name entries of `name` (at most lfn::kMaxChars units), in disk
// order, for the short entry whose 11 name bytes are `short11`.
std::vector<RawEntry32> LongNameEntries(std::u16string_view name, const std::uint8_t* short11);

// What a host name becomes in a directory.
struct NewName {
  ShortName shortName{};
  std::uint8_t caseFlags = 0;
  std::u16string longName;  // empty: no long-name entries
};
// `taken` says whether a short name is used in the directory already. With
// long names, a name that is not a valid upper-case 8.3 name gets long-name
// entries and a short name of its valid characters with a numeric tail
// (~1 ... ~9, then ~10 ... with the basis cut to fit), or the case flags when
// they describe it exactly. Without, the name is mapped to 8.3 as a host
// name always was, with a tail when that short name is taken.
NewName NameForHost(std::string_view hostName, int codePage, bool longNames,
                    const std::function<bool(const ShortName&)>& taken);

// An 8.3 name as it shows: lower case where its case flags say so, all of
// it when it has none; UTF-8.
std::string ShownShortName(const std::uint8_t* name8, const std::uint8_t* ext3, std::uint8_t caseFlags,
                           int codePage);
// An 8.3 name in the case its flags give, upper case where they give none; UTF-8.
std::string CasedShortName(const std::uint8_t* name8, const std::uint8_t* ext3, std::uint8_t caseFlags,
                           int codePage);
// An 8.3 name as stored, "LONGFI~1.TXT"; UTF-8.
std::string StoredShortName(const std::uint8_t* name8, const std::uint8_t* ext3, int codePage);

// Whether two names are the same file name, as FAT compares them: without
// regard to case.
bool SameFileName(std::string_view a, std::string_view b);

}  // namespace kvx
