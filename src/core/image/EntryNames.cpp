#include "image/EntryNames.h"

#include <algorithm>
#include <cstring>

namespace kvx {

std::string DisplayName(const std::uint8_t* name8, const std::uint8_t* ext3) {
  std::string text;
  for (int i = 0; i < 8 && name8[i] != ' ' && name8[i] != 0; ++i) text += static_cast<char>(name8[i]);
  text += '.';
  for (int i = 0; i < 3 && ext3[i] != ' ' && ext3[i] != 0; ++i) text += static_cast<char>(ext3[i]);
  if (text.back() == '.') text.pop_back();
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

ShortName SplitHostName(std::string_view hostPath) {
  ShortName out;
  out.name.fill(' ');
  out.ext.fill(' ');
  const std::size_t slash = hostPath.rfind('/');
  std::string_view base = slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
  const std::size_t dot = base.find('.');
  std::string_view stem = base.substr(0, dot);
  std::memcpy(out.name.data(), stem.data(), std::min<std::size_t>(stem.size(), 8));
  if (dot != std::string_view::npos) {
    std::string_view ext = base.substr(dot + 1);
    std::memcpy(out.ext.data(), ext.data(), std::min<std::size_t>(ext.size(), 3));
  }
  auto upper = [](std::uint8_t& c) {
    if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
  };
  for (std::uint8_t& c : out.name) upper(c);
  for (std::uint8_t& c : out.ext) upper(c);
  return out;
}

}  // namespace kvx
