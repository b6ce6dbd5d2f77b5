#include "image/HostNames.h"

#include "shell/CodePage.h"

#include <cstring>

namespace kvx {

bool ShortNameCanHold(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return false;
  return std::strchr("\"*+,./:;<=>?[\\]| ", c) == nullptr;
}

namespace {

// The other case of a code-page byte, when the page holds it: Latin-1
// letters are 0x20 apart (U+00C0..U+00DE and U+00E0..U+00FE, less the signs
// U+00D7 and U+00F7).
char OtherCaseOem(char c, int codePage, bool toUpper) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (toUpper && u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
  if (!toUpper && u >= 'A' && u <= 'Z') return static_cast<char>(u - 'A' + 'a');
  if (u < 0x80) return c;
  const std::string utf8 = OemToUtf8(std::string(1, c), codePage);
  if (utf8.size() != 2) return c;
  const unsigned lead = static_cast<unsigned char>(utf8[0]), low = static_cast<unsigned char>(utf8[1]);
  const unsigned point = ((lead & 0x1F) << 6) | (low & 0x3F);
  const bool upper = point >= 0xC0 && point <= 0xDE && point != 0xD7;
  const bool lower = point >= 0xE0 && point <= 0xFE && point != 0xF7;
  if (toUpper ? !lower : !upper) return c;
  const unsigned other = toUpper ? point - 0x20 : point + 0x20;
  const std::string otherUtf8 = {static_cast<char>(0xC0 | (other >> 6)), static_cast<char>(0x80 | (other & 0x3F))};
  const std::string back = Utf8ToOem(otherUtf8, codePage, '\0');
  return back.size() == 1 && back[0] != '\0' ? back[0] : c;
}

}  // namespace

char UpperOem(char c, int codePage) { return OtherCaseOem(c, codePage, true); }
char LowerOem(char c, int codePage) { return OtherCaseOem(c, codePage, false); }

ShortName ShortNameForHost(std::string_view hostPath, int codePage) {
  const std::size_t slash = hostPath.rfind('/');
  std::string_view base = slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
  while (!base.empty() && base.front() == '.') base.remove_prefix(1);
  std::string oem = Utf8ToOem(base, codePage, '_');
  // Keep the first dot as the separator of name and extension.
  const std::size_t dot = oem.find('.');
  for (std::size_t i = 0; i < oem.size(); ++i) {
    if (i != dot && !ShortNameCanHold(static_cast<unsigned char>(oem[i]))) oem[i] = '_';
    oem[i] = UpperOem(oem[i], codePage);
  }
  ShortName n = SplitHostName(oem.empty() ? std::string("_") : oem);
  if (n.name[0] == 0xE5) n.name[0] = 0x05;  // 0xE5 first would read as deleted
  return n;
}

std::string HostNameFor(std::string shownName) {
  for (char& c : shownName)
    if (c == '/' || c == '\0') c = '_';
  if (shownName.empty() || shownName == "." || shownName == "..") shownName = std::string(shownName.size() + 1, '_');
  return shownName;
}

}  // namespace kvx
