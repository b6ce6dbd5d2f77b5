#pragma once
// Texts by number. A text has a relative number (993-999 identity strings,
// 1001-1165 messages, 2010-2021 floppy errors); the current language's string
// base is added to it (English 10000). TextIds.h names every number.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace kvx {

// Loads text `relative` of the current language; empty when it lacks it.
std::string LoadText(int relative);

// One argument of a message format: a string, an unsigned number or a character.
using TextArg = std::variant<std::string_view, unsigned long, char>;

// printf-style composition that cannot misread its arguments: %s, %c, %lu,
// %u, %d, %ld, %x, %lx, %X with flags 0 and '-' and a width, and %%.
// Each argument shows as what it is: a string or character as itself under any
// conversion, a number in decimal under %s and %c. A conversion without a
// matching argument prints nothing; an unknown one is copied as written.
std::string FormatText(std::string_view format, std::initializer_list<TextArg> args);

// LoadText + FormatText.
std::string FormatTextId(int relative, std::initializer_list<TextArg> args);

}  // namespace kvx
