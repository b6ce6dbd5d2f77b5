#pragma once
// 8.3 names of the image and the names shown and given to host files.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvx {

// "README  " + "TXT" -> "readme.txt"; a blank extension drops the dot. The
// name stops at its first blank or 0 byte; only A-Z change case.
std::string DisplayName(const std::uint8_t* name8, const std::uint8_t* ext3);

struct ShortName {
  std::array<std::uint8_t, 8> name;
  std::array<std::uint8_t, 3> ext;
};

// The 8.3 name of a host path's file name, upper case, space padded:
// "/docs/letter.txt" -> "LETTER  " "TXT".
ShortName SplitHostName(std::string_view hostPath);

}  // namespace kvx
