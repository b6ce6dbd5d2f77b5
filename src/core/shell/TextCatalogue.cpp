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

std::optional<TextCatalogue> Fail(std::string* error, int line, const std::string& reason) {
  if (error) *error = "line " + std::to_string(line) + ": " + reason;
  return std::nullopt;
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

std::optional<TextCatalogue> ParseTextCatalogue(std::string_view content, std::string* error, CatalogueParts parts) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (content.substr(0, kBom.size()) == kBom) content.remove_prefix(kBom.size());

  TextCatalogue catalogue;
  std::vector<std::pair<int, int>> numberLines;  // text number, line that gave it
  std::optional<std::string_view> section;
  int lineNumber = 0;

  while (!content.empty()) {
    std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;

    if (trimmed.front() == '[') {
      if (trimmed.back() != ']') return Fail(error, lineNumber, "section header without ']'");
      std::string_view name = Trim(trimmed.substr(1, trimmed.size() - 2));
      if (name.empty()) return Fail(error, lineNumber, "empty section name");
      section = name;
      const bool kept = name != kStringsSection && parts == CatalogueParts::All;
      if (kept) catalogue.sections[std::string(name)];  // listed even when empty
      continue;
    }

    if (!section) return Fail(error, lineNumber, "entry before any section");
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return Fail(error, lineNumber, "missing '='");
    std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) return Fail(error, lineNumber, "missing key before '='");
    const std::string_view raw = line.substr(eq + 1);  // verbatim, blanks kept

    if (*section != kStringsSection) {
      if (parts == CatalogueParts::All)
        catalogue.sections.find(*section)->second.emplace_back(std::string(key), UnescapeText(raw));
      continue;
    }
    std::optional<int> number = ParseTextNumber(key);
    if (!number) return Fail(error, lineNumber, "bad text number '" + std::string(key) + "'");
    if (!catalogue.strings.try_emplace(*number, UnescapeText(raw)).second) {
      const auto first = std::find_if(numberLines.begin(), numberLines.end(),
                                      [&](const auto& given) { return given.first == *number; });
      return Fail(error, lineNumber,
                  "text " + std::to_string(*number) + " already given on line " + std::to_string(first->second));
    }
    numberLines.emplace_back(*number, lineNumber);
  }
  return catalogue;
}

}  // namespace kvx
