#include "shell/ShellPattern.h"

#include <cstddef>
#include <vector>

namespace kvx {

namespace {

// UTF-8 to code points; a byte that starts no valid sequence stands for itself.
std::vector<char32_t> Decode(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    out.push_back(valid ? c : lead);
    i += valid ? length : 1;
  }
  return out;
}

// Latin-1 letters have their capitals 0x20 below, as ASCII's do; 0xD7 and
// 0xF7 are signs, and 0xDF has no capital of its own there.
bool IsUpper(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
bool IsLower(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7); }
char32_t Lower(char32_t c) { return IsUpper(c) ? c + 0x20 : c; }
char32_t Upper(char32_t c) { return IsLower(c) ? c - 0x20 : c; }

// Matches c against the set that starts after '[' at p[at]; returns the
// position after its ']', or 0 when the set has no ']' (then '[' is literal).
std::size_t MatchSet(const std::vector<char32_t>& p, std::size_t at, char32_t c, bool& matched) {
  std::size_t i = at;
  const bool negated = i < p.size() && (p[i] == U'!' || p[i] == U'^');
  if (negated) ++i;
  bool in = false;
  // A ']' first in the set is one of its characters.
  for (bool first = true; i < p.size() && (first || p[i] != U']'); first = false) {
    char32_t low = p[i], high = p[i];
    if (i + 2 < p.size() && p[i + 1] == U'-' && p[i + 2] != U']') {
      high = p[i + 2];
      i += 3;
    } else {
      ++i;
    }
    for (const char32_t form : {c, Lower(c), Upper(c)})
      if (form >= low && form <= high) in = true;
  }
  if (i >= p.size()) return 0;
  matched = in != negated;
  return i + 1;
}

}  // namespace

bool MatchesShellPattern(std::string_view patternText, std::string_view nameText) {
  const std::vector<char32_t> p = Decode(patternText), n = Decode(nameText);
  std::size_t pi = 0, ni = 0;
  // Where the last '*' was, and the name position it has taken up to.
  std::size_t starP = p.size() + 1, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == U'*') {
      starP = ++pi;
      starN = ni;
      continue;
    }
    if (pi < p.size()) {
      bool matched = false;
      std::size_t next = 0;
      if (p[pi] == U'[') next = MatchSet(p, pi + 1, n[ni], matched);
      if (next == 0) {
        matched = p[pi] == U'?' || Lower(p[pi]) == Lower(n[ni]);
        next = pi + 1;
      }
      if (matched) {
        pi = next;
        ++ni;
        continue;
      }
    }
    // No match here: the last '*' takes one more character, or it fails.
    if (starP > p.size()) return false;
    pi = starP;
    ni = ++starN;
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

bool IsShellPattern(std::string_view text) { return text.find_first_of("*?[") != std::string_view::npos; }

}  // namespace kvx
