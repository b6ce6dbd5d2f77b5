#pragma once
// What the program reads of the host system: its language code, the
// international formats, the run tick counter and the temporary directory.

#include <cstdint>
#include <string>

namespace kvx {

// International formats; empty texts and a blank separator when the locale
// says nothing.
struct IntlSettings {
  std::string shortDate;  // only its first character counts: 'M' month first, 'Y' year first, else day first
  std::string iTime;      // "0": 12-hour clock, "1": 24-hour clock
  std::string s1159;      // text after morning times (12-hour clock)
  std::string s2359;      // text after afternoon times
  char thousands = ' ';   // thousands separator
};

class SystemProfile {
public:
  virtual ~SystemProfile() = default;
  // Three-letter code of the system's language ("ENU", "FRA", "DEU"...).
  virtual std::string LanguageCode() const;
  virtual IntlSettings Intl() const;
  // Milliseconds, 32-bit, wrapping around.
  virtual std::uint32_t Ticks() const;
  // The temporary-files directory, without a trailing '/'.
  virtual std::string TempDirectory() const;
};

// The host's own profile.
SystemProfile& HostSystem();

// The three-letter code for a POSIX locale name such as "fr_FR.UTF-8";
// "ENU" for "", "C" and "POSIX".
std::string LanguageCodeForLocale(const std::string& locale);

}  // namespace kvx
