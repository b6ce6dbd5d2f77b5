#include "shell/Profile.h"

#include "shell/AtomicFile.h"
#include "shell/PathUtils.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace kvx {

namespace {

constexpr std::size_t kNumberLength = 29;  // longest number text read

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Names compare without regard to case; lines never hold '\n', so it
// cannot be part of a section or key name read from the file.
std::string IndexName(std::string_view section, std::string_view key) {
  std::string name = ToLowerAscii(section);
  name += '\n';
  name += ToLowerAscii(key);
  return name;
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text)
    if (c != '\r' && c != '\n') result += c;
  return result;
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// A "key=value" line; comments and lines without '=' are not keys.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

std::string Bounded(std::string_view text, std::size_t maxLength) {
  if (text.size() <= maxLength) return std::string(text);
  std::size_t end = maxLength;
  // Back up to the lead byte of a UTF-8 sequence cut at the end.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace

Profile::Profile(std::string path) : path_(std::move(path)) {
  std::error_code ec;
  const auto status = std::filesystem::status(path_, ec);
  if (!std::filesystem::exists(status)) return;
  std::ifstream file(path_, std::ios::binary);
  if (!std::filesystem::is_regular_file(status) || !file.is_open()) {
    unreadable_ = true;
    return;
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) {
    unreadable_ = true;
    return;
  }
  const std::string text = content.str();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    start = end + 1;
  }
  BuildIndex();
}

void Profile::BuildIndex() {
  keyLines_.clear();
  sectionEnds_.clear();
  std::optional<std::string> section;  // lower case
  bool firstOccurrence = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (const auto name = SectionName(lines_[i])) {
      section = ToLowerAscii(*name);
      firstOccurrence = sectionEnds_.emplace(*section, i + 1).second;
      continue;
    }
    if (!section) continue;
    if (const auto entry = ParseKeyLine(lines_[i])) keyLines_.emplace(*section + '\n' + ToLowerAscii(entry->key), i);
    if (firstOccurrence && !Trim(lines_[i]).empty()) sectionEnds_[*section] = i + 1;
  }
}

void Profile::ShiftIndex(std::size_t from) {
  for (auto& entry : keyLines_)
    if (entry.second >= from) ++entry.second;
  for (auto& entry : sectionEnds_)
    if (entry.second >= from) ++entry.second;
}

std::optional<std::size_t> Profile::FindKey(const std::string& section, const std::string& key) const {
  if (keyLines_.empty()) return std::nullopt;  // no file, or nothing in it
  const auto it = keyLines_.find(IndexName(section, key));
  if (it == keyLines_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::size_t> Profile::SectionEnd(const std::string& section) const {
  const auto it = sectionEnds_.find(ToLowerAscii(section));
  if (it == sectionEnds_.end()) return std::nullopt;
  return it->second;
}

std::string Profile::Get(const std::string& section, const std::string& key, const std::string& defaultValue,
                         std::size_t maxLength) const {
  const auto line = FindKey(section, key);
  if (!line) return Bounded(defaultValue, maxLength);
  return Bounded(ParseKeyLine(lines_[*line])->value, maxLength);
}

bool Profile::Has(const std::string& section, const std::string& key) const {
  return FindKey(section, key).has_value();
}

void Profile::Set(const std::string& section, const std::string& key, const std::string& value) {
  const std::string sectionName = WithoutLineBreaks(Trim(section));
  const std::string keyName = WithoutLineBreaks(Trim(key));
  if (sectionName.empty() || keyName.empty() || keyName.find('=') != std::string::npos) return;
  const std::string text = WithoutLineBreaks(value);

  if (const auto line = FindKey(sectionName, keyName)) {
    const KeyLine entry = *ParseKeyLine(lines_[*line]);
    if (entry.value == text) return;
    lines_[*line] = std::string(entry.key) + "=" + text;
  } else {
    // A key named like a comment or a section header is no key once written:
    // such a line is indexed by reading the file's lines again.
    const bool plainKey = ParseKeyLine(keyName + "=").has_value();
    if (const auto end = SectionEnd(sectionName)) {
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*end), keyName + "=" + text);
      ShiftIndex(*end);
      keyLines_.emplace(IndexName(sectionName, keyName), *end);
      sectionEnds_[ToLowerAscii(sectionName)] = *end + 1;
    } else {
      if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
      lines_.push_back("[" + sectionName + "]");
      lines_.push_back(keyName + "=" + text);
      keyLines_.emplace(IndexName(sectionName, keyName), lines_.size() - 1);
      sectionEnds_.emplace(ToLowerAscii(sectionName), lines_.size());
    }
    if (!plainKey) BuildIndex();
  }
  dirty_ = true;
}

bool Profile::Flush() {
  if (!dirty_) return true;
  if (unreadable_) return false;
  const std::string dir = DirectoryPart(path_);
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
  }
  std::string content;
  for (const std::string& line : lines_) {
    content += line;
    content += '\n';
  }
  AtomicFile file;
  if (!file.Open(path_) || !file.Write(content.data(), content.size()) || !file.Commit()) return false;
  dirty_ = false;
  return true;
}

std::uint32_t ParseLeadingNumber(const std::string& text) {
  const std::string_view t = Trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::uint32_t value = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) value = value * 10u + static_cast<std::uint32_t>(t[i] - '0');
  return negative ? 0u - value : value;
}

bool ReadBool(const Profile& profile, const std::string& section, const std::string& key, bool defaultValue) {
  const std::string text = profile.Get(section, key, defaultValue ? "T" : "", kNumberLength);
  return !text.empty() && std::string_view("1YOTyot").find(text.front()) != std::string_view::npos;
}

void WriteBool(Profile& profile, const std::string& section, const std::string& key, bool value) {
  profile.Set(section, key, value ? "TRUE" : "FALSE");
}

std::int32_t ReadInt(const Profile& profile, const std::string& section, const std::string& key) {
  return static_cast<std::int32_t>(ReadCounter(profile, section, key));
}

std::uint32_t ReadCounter(const Profile& profile, const std::string& section, const std::string& key) {
  return ParseLeadingNumber(profile.Get(section, key, "0", kNumberLength));
}

void WriteInt(Profile& profile, const std::string& section, const std::string& key, std::int16_t value) {
  profile.Set(section, key, std::to_string(value));
}

void WriteCounter(Profile& profile, const std::string& section, const std::string& key, std::uint32_t value) {
  profile.Set(section, key, std::to_string(value));
}

}  // namespace kvx
