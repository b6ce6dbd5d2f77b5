#include "image/HostNames.h"

#include "shell/CodePage.h"

#include <cstring>

namespace kvx {

namespace {

// Characters DOS refuses in a short name; blanks too, since DOS cannot type them.
bool FatNameCanHold(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return false;
  return std::strchr("\"*+,./:;<=>?[\\]| ", c) == nullptr;
}

}  // namespace

char UpperOem(char c, int codePage) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
  if (u < 0x80) return c;
  const std::string utf8 = OemToUtf8(std::string(1, c), codePage);
  // Two-byte UTF-8 of U+00E0..U+00FE (less U+00F7): the capital is 0x20 below.
  if (utf8.size() != 2 || static_cast<unsigned char>(utf8[0]) != 0xC3) return c;
  const unsigned char low = static_cast<unsigned char>(utf8[1]);
  if (low < 0xA0 || low == 0xB7 || low == 0xBF) return c;
  const std::string upper = {utf8[0], static_cast<char>(low - 0x20)};
  const std::string back = Utf8ToOem(upper, codePage, '\0');
  return back.size() == 1 && back[0] != '\0' ? back[0] : c;
}

ShortName ShortNameForHost(std::string_view hostPath, int codePage) {
  const std::size_t slash = hostPath.rfind('/');
  std::string_view base = slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
  while (!base.empty() && base.front() == '.') base.remove_prefix(1);
  std::string oem = Utf8ToOem(base, codePage, '_');
  // Keep the first dot as the separator of name and extension.
  const std::size_t dot = oem.find('.');
  for (std::size_t i = 0; i < oem.size(); ++i) {
    if (i != dot && !FatNameCanHold(static_cast<unsigned char>(oem[i]))) oem[i] = '_';
    oem[i] = UpperOem(oem[i], codePage);
  }
  ShortName n = SplitHostName(oem.empty() ? std::string("_") : oem);
  if (n.name[0] == 0xE5) n.name[0] = 0x05;  // 0xE5 first would read as deleted
  return n;
}

std::string HostNameForEntry(const std::uint8_t* name8, const std::uint8_t* ext3, int codePage) {
  std::uint8_t name[8];
  std::memcpy(name, name8, 8);
  if (name[0] == 0x05) name[0] = 0xE5;
  std::string host = OemToUtf8(DisplayName(name, ext3), codePage);
  for (char& c : host)
    if (c == '/' || c == '\0') c = '_';
  if (host.empty() || host == "." || host == "..") host = std::string(host.size() + 1, '_');
  return host;
}

}  // namespace kvx
