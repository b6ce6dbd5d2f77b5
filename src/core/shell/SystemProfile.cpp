#include "shell/SystemProfile.h"

#include "ui/ProgressBox.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>

namespace kvx {

namespace {

const char* LocaleVariable(const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

// Reads nl_langinfo items under the locale the environment names, without
// changing the program's own locale.
class LocaleQuery {
public:
  explicit LocaleQuery(const char* name) : locale_(newlocale(LC_ALL_MASK, name, nullptr)) {}
  ~LocaleQuery() {
    if (locale_) freelocale(locale_);
  }
  LocaleQuery(const LocaleQuery&) = delete;
  LocaleQuery& operator=(const LocaleQuery&) = delete;
  std::string Item(nl_item item) const {
    if (!locale_) return "";
    const char* text = nl_langinfo_l(item, locale_);
    return text ? text : "";
  }

private:
  locale_t locale_;
};

// The C locale says nothing of its own: the defaults apply.
bool IsPlainLocale(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

}  // namespace

std::string LanguageCodeForLocale(const std::string& locale) {
  const std::string tag = locale.substr(0, locale.find_first_of(".@"));
  if (tag.empty() || tag == "C" || tag == "POSIX") return "ENU";
  const std::string language = tag.substr(0, tag.find('_'));
  const std::string country = tag.find('_') == std::string::npos ? "" : tag.substr(tag.find('_') + 1);
  // Country-specific codes first, then the usual code of the language.
  static const struct {
    const char* language;
    const char* country;
    const char* code;
  } kCodes[] = {
      {"en", "GB", "ENG"}, {"en", "AU", "ENA"}, {"en", "CA", "ENC"}, {"en", "NZ", "ENZ"}, {"en", "IE", "ENI"},
      {"fr", "CA", "FRC"}, {"fr", "BE", "FRB"}, {"fr", "CH", "FRS"}, {"de", "AT", "DEA"}, {"de", "CH", "DES"},
      {"es", "MX", "ESM"}, {"pt", "BR", "PTB"}, {"nl", "BE", "NLB"}, {"it", "CH", "ITS"},
      {"en", "", "ENU"},   {"fr", "", "FRA"},   {"de", "", "DEU"},   {"es", "", "ESP"},   {"it", "", "ITA"},
      {"nl", "", "NLD"},   {"pt", "", "PTG"},   {"sv", "", "SVE"},   {"da", "", "DAN"},   {"nb", "", "NOR"},
      {"no", "", "NOR"},   {"fi", "", "FIN"},   {"pl", "", "PLK"},   {"cs", "", "CSY"},   {"hu", "", "HUN"},
      {"ru", "", "RUS"},   {"el", "", "ELL"},   {"tr", "", "TRK"},   {"ja", "", "JPN"},   {"zh", "", "CHS"},
      {"ko", "", "KOR"},   {"ca", "", "CAT"},   {"is", "", "ISL"},   {"sk", "", "SKY"},   {"sl", "", "SLV"},
  };
  for (const auto& c : kCodes)
    if (language == c.language && (*c.country == 0 || country == c.country)) return c.code;
  // Anything else: the language letters in upper case.
  std::string code = language;
  for (char& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return code;
}

std::string SystemProfile::LanguageCode() const { return LanguageCodeForLocale(LocaleVariable("LC_MESSAGES")); }

IntlSettings SystemProfile::Intl() const {
  IntlSettings intl;
  const std::string timeLocale = LocaleVariable("LC_TIME");
  if (IsPlainLocale(timeLocale)) return intl;
  const LocaleQuery time(timeLocale.c_str());
  const std::string dateFormat = time.Item(D_FMT);
  // The first field of the short date gives the order.
  for (std::size_t i = 0; i + 1 < dateFormat.size(); ++i) {
    if (dateFormat[i] != '%') continue;
    const char f = dateFormat[i + 1];
    if (f == 'm') intl.shortDate = "M";
    else if (f == 'd' || f == 'e') intl.shortDate = "d";
    else if (f == 'y' || f == 'Y') intl.shortDate = "y";
    else if (f == 'D') intl.shortDate = "M";  // %m/%d/%y
    else if (f == 'F') intl.shortDate = "y";  // %Y-%m-%d
    else continue;
    break;
  }
  const std::string timeFormat = time.Item(T_FMT);
  if (!timeFormat.empty()) {
    const bool twelve = timeFormat.find("%I") != std::string::npos || timeFormat.find("%r") != std::string::npos ||
                        timeFormat.find("%l") != std::string::npos;
    intl.iTime = twelve ? "0" : "1";
    if (twelve) {
      intl.s1159 = time.Item(AM_STR).substr(0, 3);
      intl.s2359 = time.Item(PM_STR).substr(0, 3);
    }
  }
  const LocaleQuery numeric(LocaleVariable("LC_NUMERIC"));  // a plain locale has no separator
  const std::string separator = numeric.Item(THOUSEP);
  // Separators that are more than one byte (a narrow no-break space) show as a blank.
  if (separator.size() == 1) intl.thousands = separator[0];
  return intl;
}

std::uint32_t SystemProfile::Ticks() const { return SystemTicks(); }

std::string SystemProfile::TempDirectory() const {
  std::error_code ec;
  std::string dir = std::filesystem::temp_directory_path(ec).string();
  if (ec || dir.empty()) dir = "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

SystemProfile& HostSystem() {
  static SystemProfile host;
  return host;
}

}  // namespace kvx
