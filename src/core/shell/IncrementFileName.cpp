#include "shell/IncrementFileName.h"

#include "shell/PathUtils.h"

#include <algorithm>

namespace kvx {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Index of the rightmost digit in name[from, to), or npos.
std::size_t LastDigit(const std::string& name, std::size_t from, std::size_t to) {
  for (std::size_t i = to; i > from; --i)
    if (IsDigit(name[i - 1])) return i - 1;
  return std::string::npos;
}

// Decimal digits plus one, without leading zeros; exact for any length.
std::string Incremented(std::string_view digits) {
  std::string value(digits);
  std::size_t i = value.size();
  while (i > 0 && value[i - 1] == '9') value[--i] = '0';
  if (i == 0)
    value.insert(value.begin(), '1');
  else
    ++value[i - 1];
  const std::size_t first = value.find_first_not_of('0');
  return first == std::string::npos ? "0" : value.substr(first);
}

// The value with leading zeros to the field width, cut to its leading digits
// when too wide.
void WriteField(std::string& name, std::size_t start, std::size_t width, const std::string& value) {
  std::string text = value;
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  name.replace(start, width, text, 0, width);
}

}  // namespace

int IncrementFileName(std::string& path, bool checkExists, bool allowAdding) {
  const std::size_t nameStart = FileNamePart(path);
  std::string name = path.substr(nameStart);
  const std::size_t length = name.size();
  if (length == 0) return 0;
  const std::size_t dot = std::min(name.find('.'), length);

  // The rightmost run of digits: the extension first, then the base name.
  bool inExtension = false;
  std::size_t last = std::string::npos;
  if (dot < length) {
    last = LastDigit(name, dot + 1, length);
    inExtension = last != std::string::npos;
  }
  if (last == std::string::npos) last = LastDigit(name, 0, dot);

  std::size_t start = 0;
  std::size_t width = 1;
  std::string value;
  if (last == std::string::npos) {
    if (!allowAdding) return 0;
    // The unnumbered name counts as the first of the series.
    value = "2";
    if (dot <= 7) {
      start = dot;
      name.insert(start, 1, '0');
    } else {
      start = 7;
    }
  } else {
    const std::size_t sectionStart = inExtension ? dot + 1 : 0;
    start = last;
    while (start > sectionStart && IsDigit(name[start - 1])) --start;
    width = last + 1 - start;
    const std::string_view digits = std::string_view(name).substr(start, width);
    value = Incremented(digits);

    if (digits.find_first_not_of('9') == std::string_view::npos) {
      const std::size_t sectionLength = inExtension ? length - dot - 1 : dot;
      const bool longSection = sectionLength > (inExtension ? 2u : 7u);
      if (longSection) {
        // Grow over the character before, keeping the name's length.
        const bool inReach = inExtension ? start >= dot + 3 : start > 0;
        if (inReach) {
          name[--start] = '0';
          ++width;
        }
      } else {
        name.insert(last + 1, 1, '0');
        ++width;
      }
    }
  }

  WriteField(name, start, width, value);
  path.replace(nameStart, std::string::npos, name);
  if (!checkExists) return 1;
  return FileExists(path) ? 1 : 0;
}

}  // namespace kvx
