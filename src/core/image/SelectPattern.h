#pragma once
// The wildcard rule of the Select command, applied to stored 8.3 names.

#include <cstdint>
#include <string_view>

namespace kvx {

// Whether a pattern such as "*.*", "A*.TXT" or "*" matches an entry's 8-byte
// name and 3-byte extension. The pattern (UTF-8) is taken in the image's code
// page and upper case; its name part is cut to 8 and its extension to 3
// characters; '?' matches any byte, and '*' makes the rest of its part match.
bool MatchesPattern(std::string_view pattern, const std::uint8_t* name8, const std::uint8_t* ext3,
                    int codePage = 437);

}  // namespace kvx
