#include "image/ImageStore.h"
#include "image/LongNames.h"
#include "image/NewImage.h"
#include "shell/CodePage.h"
#include "support/ImageBuilder.h"

#include <gtest/gtest.h>

#include <set>

namespace kvx {
namespace {

using test::ImageBuilder;
using test::RawEntry;

std::vector<std::string> Shown(FatVolume& image) {
  std::vector<std::string> names;
  for (const ListEntry& e : test::ListInDiskOrder(image)) names.push_back(e.displayName);
  return names;
}

class LongNames : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(CreateEmptyImage(image, 6)); }
  // The run of long-name entries, then the short entry.
  void Add(const std::u16string& longName, const std::vector<std::uint8_t>& shortEntry,
           const std::function<void(std::vector<RawEntry32>&)>& damage = {}) {
    std::vector<RawEntry32> run = LongNameEntries(longName, shortEntry.data());
    if (damage) damage(run);
    for (const RawEntry32& e : run) build.AddRaw(0, std::vector<std::uint8_t>(e.begin(), e.end()));
    build.AddRaw(0, shortEntry);
  }
  ImageStore image;
  ImageBuilder build{image};
};

TEST_F(LongNames, AWholeRunNamesItsShortEntry) {
  Add(u"A long file name that needs three entries.txt", RawEntry("ALONGF~1.TXT", 0x20));
  Add(u"Exactly13char", RawEntry("EXACTL~1", 0x20));  // no terminator, no filler
  Add(u"\xD83D\xDE00 smile.txt", RawEntry("SMILE~1.TXT", 0x20));
  EXPECT_EQ(Shown(image), (std::vector<std::string>{"A long file name that needs three entries.txt", "Exactly13char",
                                                    "\xF0\x9F\x98\x80 smile.txt"}));
}

// Broken, orphaned or out-of-order parts are never trusted: the short name stands.
TEST_F(LongNames, BrokenRunsLeaveTheShortName) {
  using Run = std::vector<RawEntry32>;
  const std::pair<const char*, std::function<void(Run&)>> damages[] = {
      {"wrong checksum", [](Run& r) { r[0][lfn::kChecksum] ^= 1; }},
      {"a part missing", [](Run& r) { r.erase(r.begin() + 1); }},
      {"out of order", [](Run& r) { std::swap(r[1], r[2]); }},
      {"no first part", [](Run& r) { r.erase(r.begin()); }},
      {"a deleted part", [](Run& r) { r[1][0] = 0xE5; }},
      {"a bad count", [](Run& r) { r[0][lfn::kOrder] = lfn::kLast | 30; }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    ImageStore other;
    ASSERT_TRUE(CreateEmptyImage(other, 6));
    ImageBuilder b(other);
    std::vector<RawEntry32> run = LongNameEntries(u"A name of three long-name entries.doc", RawEntry("ANAMEO~1.DOC", 0x20).data());
    damage(run);
    for (const RawEntry32& e : run) b.AddRaw(0, std::vector<std::uint8_t>(e.begin(), e.end()));
    b.AddRaw(0, RawEntry("ANAMEO~1.DOC", 0x20));
    EXPECT_EQ(Shown(other), std::vector<std::string>{"anameo~1.doc"});
  }
  // A run in front of another entry than its own belongs to nobody.
  Add(u"orphan name", RawEntry("OTHER.TXT", 0x20), [](Run& r) { r[0][lfn::kChecksum] ^= 0x55; });
  EXPECT_EQ(Shown(image), std::vector<std::string>{"other.txt"});
}

TEST_F(LongNames, CaseFlagsGiveAShortNameItsCase) {
  auto flagged = [](const char* name, std::uint8_t flags) {
    auto e = RawEntry(name, 0x20);
    e[caseflag::kOffset] = flags;
    return e;
  };
  build.AddRaw(0, flagged("README.TXT", 0x18));
  build.AddRaw(0, flagged("MAKE.BAT", 0x10));
  build.AddRaw(0, flagged("NOTES.TXT", 0x08));
  build.AddRaw(0, flagged("LEGACY.TXT", 0x00));
  build.AddRaw(0, flagged("R\x90SUM\x90.TXT", 0x00));
  EXPECT_EQ(Shown(image), (std::vector<std::string>{"readme.txt", "MAKE.bat", "notes.TXT", "legacy.txt", "résumé.txt"}))
      << "without flags every letter of the code page shows in lower case";
}

TEST(LongNameCodec, SurrogatesAndUtf8) {
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz") << "an unpaired surrogate";
  EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
  EXPECT_TRUE(SameFileName("Résumé.TXT", "rÉSUMÉ.txt"));
  EXPECT_FALSE(SameFileName("readme.txt", "readme.txt.old"));
}

// Tails go ~1 to ~9, then ~10 and on with the basis cut to fit: the same
// names always give the same short names.
TEST(ShortNames, TailsPastNine) {
  std::set<std::string> taken;
  auto isTaken = [&](const ShortName& s) {
    return taken.count(std::string(s.name.begin(), s.name.end()) + std::string(s.ext.begin(), s.ext.end())) != 0;
  };
  std::vector<std::string> made;
  for (int i = 1; i <= 12; ++i) {
    const NewName n = NameForHost("LongFileName" + std::to_string(i) + ".txt", 437, true, isTaken);
    const std::string raw = std::string(n.shortName.name.begin(), n.shortName.name.end()) +
                            std::string(n.shortName.ext.begin(), n.shortName.ext.end());
    taken.insert(raw);
    made.push_back(raw);
  }
  EXPECT_EQ(made[0], "LONGFI~1TXT");
  EXPECT_EQ(made[8], "LONGFI~9TXT");
  EXPECT_EQ(made[9], "LONGF~10TXT");
  EXPECT_EQ(made[11], "LONGF~12TXT");

  // Without long names, a name mapped as always; a clash gets a tail.
  taken = {"README  TXT"};
  const NewName old = NameForHost("readme.txt.old", 437, false, isTaken);
  EXPECT_TRUE(old.longName.empty());
  EXPECT_EQ(std::string(old.shortName.name.begin(), old.shortName.name.end()), "README~1");
}

}  // namespace
}  // namespace kvx
