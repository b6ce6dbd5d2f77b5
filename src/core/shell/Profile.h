#pragma once
// An INI file read and written the way the classic private-profile service
// does it: "[section]" headers, "key=value" lines, names compared without
// regard to case, everything else in the file kept as it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kvx {

class Profile {
public:
  // Loads the file; a missing file gives an empty profile.
  explicit Profile(std::string path);

  const std::string& path() const { return path_; }

  // The value of the key (blanks around it removed), else `defaultValue`; at
  // most maxLength bytes, never cutting a UTF-8 sequence in two.
  std::string Get(const std::string& section, const std::string& key, const std::string& defaultValue,
                  std::size_t maxLength) const;
  bool Has(const std::string& section, const std::string& key) const;
  // Replaces the value in place, or adds the key at the end of its section
  // (the section at the end of the file when new). Line breaks are dropped.
  void Set(const std::string& section, const std::string& key, const std::string& value);
  // Writes the file atomically when something changed, creating its
  // directory if needed. False when it could not be written, or when the
  // file existed but could not be read (it is not overwritten then).
  bool Flush();

private:
  std::optional<std::size_t> FindKey(const std::string& section, const std::string& key) const;
  // Where a new key of the section goes, or nothing when there is no such section.
  std::optional<std::size_t> SectionEnd(const std::string& section) const;
  void BuildIndex();
  // Moves the index entries of lines `from` and after down by one line.
  void ShiftIndex(std::size_t from);

  std::string path_;
  std::vector<std::string> lines_;
  // By lower-case "section\nkey": the first line of the key in any section
  // of that name. By lower-case section name: where its first occurrence
  // ends (after its last non-blank line). Lookups never rescan the file.
  std::unordered_map<std::string, std::size_t> keyLines_;
  std::unordered_map<std::string, std::size_t> sectionEnds_;
  bool dirty_ = false;
  bool unreadable_ = false;
};

// Value encodings of the settings file.

// True when the first character is one of 1 Y O T y o t; an absent key
// gives the default.
bool ReadBool(const Profile& profile, const std::string& section, const std::string& key, bool defaultValue);
void WriteBool(Profile& profile, const std::string& section, const std::string& key, bool value);
// The leading decimal number (optional sign; no digits gives 0; absent key
// gives 0), wrapping around in 32 bits like the C library of old.
std::int32_t ReadInt(const Profile& profile, const std::string& section, const std::string& key);
std::uint32_t ReadCounter(const Profile& profile, const std::string& section, const std::string& key);
void WriteInt(Profile& profile, const std::string& section, const std::string& key, std::int16_t value);
void WriteCounter(Profile& profile, const std::string& section, const std::string& key, std::uint32_t value);
// Parses like ReadInt.
std::uint32_t ParseLeadingNumber(const std::string& text);

}  // namespace kvx
