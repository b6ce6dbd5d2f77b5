#pragma once
// Names inside images are in an OEM code page; the host and the screen use UTF-8.

#include <string>
#include <string_view>

namespace kvx {

// 437 and 850 are known; any other number is treated as 437.
bool IsSupportedCodePage(int codePage);
// Bytes below 0x80 pass through unchanged.
std::string OemToUtf8(std::string_view oem, int codePage = 437);
// Characters the page cannot hold, and invalid UTF-8 sequences, become
// replacement (one per character or bad sequence).
std::string Utf8ToOem(std::string_view utf8, int codePage = 437, char replacement = '_');

// Long names are UTF-16. Invalid UTF-8 and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace kvx
