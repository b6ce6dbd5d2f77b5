#include "image/SelectPattern.h"

#include <gtest/gtest.h>

#include <string>

namespace kvx {
namespace {

struct PatternCase {
  const char* pattern;
  const char* stored;  // 8-byte name + 3-byte extension
  bool matches;
};

TEST(SelectPattern, MatchesStoredNames) {
  const PatternCase cases[] = {
      {"*.*", "README  TXT", true},
      {"*.*", "..         ", true},
      {"*", "README     ", true},
      {"*", "README  TXT", false},
      {"*.", "README     ", true},
      {"A*B.TXT", "AXYZ    TXT", true},  // nothing after '*' counts
      {"A*.TXT", "BXYZ    TXT", false},
      {"*.TXT", "FILE    DOC", false},
      {"a*.txt", "ABC     TXT", true},
      {"LONGNAMEXX.TXT", "LONGNAMETXT", true},  // name cut to 8
      {"LONGNAME.TXTX", "LONGNAMETXT", true},   // extension cut to 3
      {"R?ADME.T?T", "README  TXT", true},
      {"?", "A          ", true},
      {"?", "AB         ", false},
      {"READ", "README     ", false},
      {"README", "README  TXT", false},
      {"README.TXT", "README  TXT", true},
      {"", "README     ", false},
      {"\xC3\x89*.*", "\x90TE     TXT", true},  // É is 0x90 in code page 437
  };
  for (const PatternCase& c : cases) {
    const auto* stored = reinterpret_cast<const std::uint8_t*>(c.stored);
    EXPECT_EQ(MatchesPattern(c.pattern, stored, stored + 8), c.matches)
        << "pattern '" << c.pattern << "' on '" << c.stored << "'";
  }
}

}  // namespace
}  // namespace kvx
