#include "shell/TextCatalogue.h"

#include <algorithm>

namespace kvx {

namespace {

constexpr std::string_view kStringsSection = "strings";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Digits only, at most kMaxTextNumber.
std::optional<int> ParseTextNumber(std::string_view key) {
  if (key.empty()) return std::nullopt;
  int value = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kMaxTextNumber) return std::nullopt;
  }
  return value;
}

}  // namespace

std::string UnescapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Runs without a backslash are copied whole.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t slash = std::min(text.find('\\', at), text.size());
    out.append(text, at, slash - at);
    if (slash + 1 >= text.size()) {
      out.append(text.substr(slash));  // a backslash at the very end, or nothing
      break;
    }
    const char next = text[slash + 1];
    if (next == 'n' || next == 't' || next == '\\') {
      out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
      at = slash + 2;
    } else {
      out += '\\';
      at = slash + 1;
    }
  }
  return out;
}

namespace {

// Goes through a file's lines: `section(name, line)` for each header,
// `entry(section, key, text as written, line)` for each entry; either may
// return a reason to stop (empty: go on). Returns the first malformed line's
// reason as "line N: reason", or nothing.
template <typename OnSection, typename OnEntry>
std::optional<std::string> WalkCatalogue(std::string_view content, OnSection section, OnEntry entry) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (content.substr(0, kBom.size()) == kBom) content.remove_prefix(kBom.size());
  std::optional<std::string_view> current;
  int lineNumber = 0;
  auto fail = [&](const std::string& reason) { return "line " + std::to_string(lineNumber) + ": " + reason; };

  while (!content.empty()) {
    std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;

    if (trimmed.front() == '[') {
      if (trimmed.back() != ']') return fail("section header without ']'");
      std::string_view name = Trim(trimmed.substr(1, trimmed.size() - 2));
      if (name.empty()) return fail("empty section name");
      current = name;
      if (std::string why = section(name, lineNumber); !why.empty()) return fail(why);
      continue;
    }

    if (!current) return fail("entry before any section");
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("missing '='");
    std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) return fail("missing key before '='");
    // The text runs verbatim, blanks kept.
    if (std::string why = entry(*current, key, line.substr(eq + 1), lineNumber); !why.empty()) return fail(why);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TextCatalogue> ParseTextCatalogue(std::string_view content, std::string* error, CatalogueParts parts) {
  TextCatalogue catalogue;
  std::vector<std::pair<int, int>> numberLines;  // text number, line that gave it
  const std::optional<std::string> failed = WalkCatalogue(
      content,
      [&](std::string_view name, int) {
        if (name != kStringsSection && parts == CatalogueParts::All)
          catalogue.sections[std::string(name)];  // listed even when empty
        return std::string();
      },
      [&](std::string_view section, std::string_view key, std::string_view raw, int lineNumber) {
        if (section != kStringsSection) {
          if (parts == CatalogueParts::All)
            catalogue.sections.find(section)->second.emplace_back(std::string(key), UnescapeText(raw));
          return std::string();
        }
        std::optional<int> number = ParseTextNumber(key);
        if (!number) return "bad text number '" + std::string(key) + "'";
        if (!catalogue.strings.try_emplace(*number, UnescapeText(raw)).second) {
          const auto first = std::find_if(numberLines.begin(), numberLines.end(),
                                          [&](const auto& given) { return given.first == *number; });
          return "text " + std::to_string(*number) + " already given on line " + std::to_string(first->second);
        }
        numberLines.emplace_back(*number, lineNumber);
        return std::string();
      });
  if (failed) {
    if (error) *error = *failed;
    return std::nullopt;
  }
  return catalogue;
}

std::optional<std::vector<RawText>> IndexCatalogueStrings(std::string_view content) {
  std::vector<RawText> index;
  const std::optional<std::string> failed =
      WalkCatalogue(content, [](std::string_view, int) { return std::string(); },
                    [&](std::string_view section, std::string_view key, std::string_view raw, int) {
                      if (section != kStringsSection) return std::string();
                      const std::optional<int> number = ParseTextNumber(key);
                      if (!number) return std::string("bad text number");
                      index.push_back({*number, raw});
                      return std::string();
                    });
  if (failed) return std::nullopt;
  std::sort(index.begin(), index.end(), [](const RawText& a, const RawText& b) { return a.number < b.number; });
  const auto twice = std::adjacent_find(index.begin(), index.end(),
                                        [](const RawText& a, const RawText& b) { return a.number == b.number; });
  if (twice != index.end()) return std::nullopt;
  return index;
}

std::optional<std::string_view> FindCatalogueString(std::string_view content, int number) {
  std::optional<std::string_view> found;
  WalkCatalogue(content, [](std::string_view, int) { return std::string(); },
                [&](std::string_view section, std::string_view key, std::string_view raw, int) {
                  if (section != kStringsSection || ParseTextNumber(key) != number) return std::string();
                  found = raw;
                  return std::string("found");  // ends the walk
                });
  return found;
}

}  // namespace kvx
