#pragma once
// A language's texts as read from our text file format (.t16): comment lines
// start with '#', "[name]" opens a section, entries are KEY=TEXT. Section
// [strings] keys are relative text numbers; other sections (menus, dialogs)
// are kept as ordered entries for whoever reads them.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvx {

struct TextCatalogue {
  // Section [strings]: relative number -> text, escapes resolved.
  std::map<int, std::string> strings;
  // Every other section by its name as written between the brackets
  // (e.g. "menu KAVORNXMENU"): its KEY=TEXT entries in file order, keys
  // without surrounding blanks, texts with escapes resolved.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>, std::less<>> sections;
};

// Largest relative text number accepted.
inline constexpr int kMaxTextNumber = 65535;

// What a parse keeps: every section, or the [strings] section only (the
// lines of the others are still checked).
enum class CatalogueParts { All, Strings };

// Parses a whole file. On the first malformed line (entry before any section,
// unclosed or empty section header, missing '=', empty key, bad or repeated
// text number) returns nothing and, when error is given, sets it to
// "line N: reason". An unknown escape is kept as written.
std::optional<TextCatalogue> ParseTextCatalogue(std::string_view content, std::string* error,
                                                CatalogueParts parts = CatalogueParts::All);

// One [strings] entry as written: its text number, escapes not resolved.
struct RawText {
  int number = 0;
  std::string_view text;
};
// The [strings] entries of a file by text number, without copying them;
// nothing when ParseTextCatalogue would refuse the file. For finding a few
// texts of a large file.
std::optional<std::vector<RawText>> IndexCatalogueStrings(std::string_view content);
// The [strings] text `number` as written, looked for only as far as it lies:
// for a file known to parse, as the program's own are.
std::optional<std::string_view> FindCatalogueString(std::string_view content, int number);

// Resolves \n, \t and \\; any other backslash stays as written.
std::string UnescapeText(std::string_view text);

}  // namespace kvx
