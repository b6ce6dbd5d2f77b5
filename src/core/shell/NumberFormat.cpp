#include "shell/NumberFormat.h"

#include "shell/TextIds.h"
#include "shell/Texts.h"

namespace kvx {

std::string FormatThousands(std::uint32_t value, char separator) {
  std::string digits = std::to_string(value);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string FormatSize(std::uint32_t bytes) {
  constexpr std::uint32_t kOneMiB = 1024 * 1024;
  unsigned long kb = bytes / 1024;
  if (bytes < kOneMiB) return FormatTextId(kTxtSizeKb, {kb});
  // Megabytes of 1000 KB, two truncated decimals.
  unsigned long whole = kb / 1000;
  unsigned long hundredths = (kb - 1000 * whole) / 10;
  std::string number = FormatText("%lu.%02lu", {whole, hundredths});
  return FormatTextId(kTxtSizeMb, {number});
}

}  // namespace kvx
