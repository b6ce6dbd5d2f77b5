#include "shell/Texts.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "shell/Languages.h"


namespace kvx {

namespace {

// Widths beyond this are clipped so that a language file cannot ask for
// megabytes of padding.
constexpr std::size_t kMaxWidth = 255;


struct Conversion {
  bool leftAlign = false;
  bool zeroPad = false;
  std::size_t width = 0;
  char type = 0;  // s c u d x X
};

// Characters as shown: UTF-8 continuation bytes do not count.
std::size_t DisplayLength(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string NumberText(unsigned long value, char type) {
  char buffer[32];
  std::to_chars_result r{};
  if (type == 'd') {
    r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long>(value));
  } else {
    r = std::to_chars(buffer, buffer + sizeof buffer, value, type == 'x' || type == 'X' ? 16 : 10);
  }
  std::string text(buffer, r.ptr);
  if (type == 'X') {
    for (char& c : text) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

void AppendPadded(std::string& out, std::string_view body, const Conversion& conv, bool zeroAllowed) {
  std::size_t length = DisplayLength(body);
  std::size_t fill = conv.width > length ? conv.width - length : 0;
  if (conv.leftAlign) {
    out += body;
    out.append(fill, ' ');
  } else if (conv.zeroPad && zeroAllowed) {
    if (!body.empty() && body.front() == '-') {  // sign before the zeros
      out += '-';
      body.remove_prefix(1);
    }
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

// Strings and characters show as themselves whatever the conversion; numbers
// show as numbers, in hex for %x/%X.
void AppendArgument(std::string& out, const TextArg& arg, const Conversion& conv) {
  bool numeric = conv.type != 's' && conv.type != 'c';
  if (const auto* text = std::get_if<std::string_view>(&arg)) {
    AppendPadded(out, *text, conv, false);
  } else if (const auto* c = std::get_if<char>(&arg)) {
    if (numeric) {
      AppendPadded(out, NumberText(static_cast<unsigned char>(*c), conv.type), conv, true);
    } else {
      AppendPadded(out, std::string_view(c, 1), conv, false);
    }
  } else {
    char type = numeric ? conv.type : 'u';
    AppendPadded(out, NumberText(std::get<unsigned long>(arg), type), conv, numeric);
  }
}

// Reads the conversion after a '%' at format[pos]; returns the position just
// past it, or nothing when it is not one we know.
std::optional<std::size_t> ParseConversion(std::string_view format, std::size_t pos, Conversion& conv) {
  std::size_t i = pos + 1;
  for (; i < format.size() && (format[i] == '0' || format[i] == '-'); ++i) {
    (format[i] == '0' ? conv.zeroPad : conv.leftAlign) = true;
  }
  for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
    conv.width = std::min(kMaxWidth, conv.width * 10 + static_cast<std::size_t>(format[i] - '0'));
  }
  bool isLong = i < format.size() && format[i] == 'l';
  if (isLong) ++i;
  if (i >= format.size()) return std::nullopt;
  char type = format[i];
  bool known = type == 'u' || type == 'd' || type == 'x' || type == 'X' ||
               (!isLong && (type == 's' || type == 'c'));
  if (!known) return std::nullopt;
  conv.type = type;
  return i + 1;
}

}  // namespace

std::string LoadText(int relative) { return CurrentLanguages().LoadText(relative); }

std::string FormatText(std::string_view format, std::initializer_list<TextArg> args) {
  std::string out;
  out.reserve(format.size());
  const TextArg* next = args.begin();
  std::size_t pos = 0;
  while (pos < format.size()) {
    std::size_t percent = format.find('%', pos);
    out += format.substr(pos, percent - pos);
    if (percent == std::string_view::npos) break;
    if (percent + 1 < format.size() && format[percent + 1] == '%') {
      out += '%';
      pos = percent + 2;
      continue;
    }
    Conversion conv;
    std::optional<std::size_t> after = ParseConversion(format, percent, conv);
    if (!after) {  // unknown: the '%' stays, the rest is copied as text
      out += '%';
      pos = percent + 1;
      continue;
    }
    if (next != args.end()) AppendArgument(out, *next++, conv);
    pos = *after;
  }
  return out;
}

std::string FormatTextId(int relative, std::initializer_list<TextArg> args) {
  return FormatText(LoadText(relative), args);
}

}  // namespace kvx
