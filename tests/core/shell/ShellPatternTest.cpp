#include "shell/ShellPattern.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(ShellPattern, MatchesAsTheShellDoesWithoutCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*", "README.TXT", true},
      {"*", "README", true},
      {"*", "", true},
      {"*.txt", "README.TXT", true},
      {"*.TXT", "readme.txt", true},
      {"*.txt", "README", false},
      {"*.*", "README", false},
      {"*.*", "A.B", true},
      {"read*", "README.TXT", true},
      {"*me.t*", "README.TXT", true},
      {"*.t?t", "NOTES.TXT", true},
      {"?", "AB", false},
      {"??", "AB", true},
      {"a*b*c", "AXXBYYC", true},
      {"a*b*c", "AXXBYY", false},
      {"a*b", "ABAB", true},
      {"*a", "BANANA", true},
      {"*ab", "AAAB", true},
      {"[a-c]*", "BETA", true},
      {"[a-c]*", "DELTA", false},
      {"[A-C]*", "beta", true},
      {"[!a-c]*", "DELTA", true},
      {"[^a-c]*", "ALPHA", false},
      {"disk[0-9].ima", "DISK7.IMA", true},
      {"disk[0-9].ima", "DISKA.IMA", false},
      {"[]]x", "]X", true},
      {"[a-]", "-", true},
      {"[xyz", "[XYZ", true},
      {"[xyz", "X", false},
      {"file", "FILE", true},
      {"file", "FILE1", false},
      {"", "", true},
      {"", "A", false},
      {"caf\u00e9*", "CAF\u00c9.TXT", true},
      {"?.txt", "\u00e9.TXT", true},
      {"[\u00e0-\u00ff]*", "\u00c9T\u00c9", true},
      {"\xff*", "\xff" "A", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesShellPattern(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(ShellPattern, TellsPatternsFromNames) {
  for (const char* pattern : {"*.TXT", "A?", "[ab]c"}) EXPECT_TRUE(IsShellPattern(pattern)) << pattern;
  for (const char* name : {"README.TXT", "\\GAMES", "a-b"}) EXPECT_FALSE(IsShellPattern(name)) << name;
}

}  // namespace
}  // namespace kvx
