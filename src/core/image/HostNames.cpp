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

ShortName ShortNameForHost(std::string_view hostPath, int codePage) {
  const std::size_t slash = hostPath.rfind('/');
  std::string_view base = slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
  while (!base.empty() && base.front() == '.') base.remove_prefix(1);
  std::string oem = Utf8ToOem(base, codePage, '_');
  // Keep the first dot as the separator of name and extension.
  const std::size_t dot = oem.find('.');
  for (std::size_t i = 0; i < oem.size(); ++i)
    if (i != dot && !FatNameCanHold(static_cast<unsigned char>(oem[i]))) oem[i] = '_';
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
