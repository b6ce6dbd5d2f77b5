#pragma once
// Numbers and sizes as the person reads them.

#include <cstdint>
#include <string>

namespace kvx {

// Decimal digits with the separator after every third digit from the right:
// 1234567 -> "1 234 567" with the default blank separator.
std::string FormatThousands(std::uint32_t value, char separator = ' ');
// "720 KB" below 1 MiB, "1.44 MB" from there on (texts 11042, 11043). Both
// truncate; a megabyte here is 1000 KB and the hundredths keep their zero
// ("1.02 MB").
std::string FormatSize(std::uint32_t bytes);

}  // namespace kvx
