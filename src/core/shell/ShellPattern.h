#pragma once
// Patterns as a shell user writes them for names in an image: '*' matches
// any run of characters (dots too, so "*" matches every name), '?' one
// character, "[a-z]" one of a set ("[!a-z]" or "[^a-z]": one not in it).
// Letters match without regard to case (ASCII and Latin-1); names and
// patterns are UTF-8 and compared character by character. A '[' without
// its ']' stands for itself.

#include <string_view>

namespace kvx {

bool MatchesShellPattern(std::string_view pattern, std::string_view name);

// Whether the text holds any of * ? [ (a pattern rather than one name).
bool IsShellPattern(std::string_view text);

}  // namespace kvx
