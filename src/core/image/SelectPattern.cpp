#include "image/SelectPattern.h"

#include "shell/CodePage.h"
#include "shell/PathUtils.h"

#include <string>

namespace kvx {

namespace {

// One part of the pattern, padded with blanks to `width`, '*' and all after it turned to '?'.
std::string PatternPart(std::string_view text, std::size_t width) {
  std::string part(text.substr(0, width));
  part.resize(width, ' ');
  const std::size_t star = part.find('*');
  if (star != std::string::npos) part.replace(star, std::string::npos, width - star, '?');
  return part;
}

bool PartMatches(const std::string& part, const std::uint8_t* stored) {
  for (std::size_t i = 0; i < part.size(); ++i)
    if (part[i] != '?' && static_cast<std::uint8_t>(part[i]) != stored[i]) return false;
  return true;
}

}  // namespace

bool MatchesPattern(std::string_view pattern, const std::uint8_t* name8, const std::uint8_t* ext3, int codePage) {
  const std::string oem = ToUpperAscii(Utf8ToOem(pattern, codePage));
  const std::size_t dot = oem.find('.');
  const std::string_view whole(oem);
  const std::string name = PatternPart(whole.substr(0, dot), 8);
  const std::string ext = PatternPart(dot == std::string::npos ? std::string_view() : whole.substr(dot + 1), 3);
  return PartMatches(name, name8) && PartMatches(ext, ext3);
}

}  // namespace kvx
