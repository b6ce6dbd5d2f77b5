#pragma once
// The languages of the user interface: English and French built in, more
// from language modules (KAVORN*.T16 files in our text format). One language
// is current; texts, menus and dialog texts come from it.

#include "shell/ResourceSource.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

class SystemProfile;

inline constexpr int kEnglishBase = 10000;
inline constexpr int kFrenchBase = 20000;
inline constexpr std::string_view kTextsVersion = "2.00";

struct LanguageRecord {
  bool builtIn = false;
  std::string modulePath;   // modules only
  std::string codeList;     // text 997, e.g. "FRC|FRA"
  std::string prefix;       // text 999, e.g. "FRA"
  std::string displayName;  // text 998
  int stringBase = 0;       // 10000, 20000, 0 for modules
};

class Languages {
public:
  // English and French, English current. Their texts are read when one is
  // first asked for, the list of languages when it is.
  Languages() = default;

  // The built-in languages, then every module found in the directories (in
  // name order per directory) whose version text is exactly "2.00".
  void BuildLanguageList(const std::vector<std::string>& moduleDirectories);
  // Picks the start-up language: the sLanguage setting by prefix, else the
  // system's language code against each code list, else English.
  void ChooseLanguage(const std::string& setting, const std::string& systemCode);
  // False (the previous language stays) when the module cannot be read.
  bool SelectLanguage(std::size_t index);

  std::size_t Count() const { return List().size(); }
  const LanguageRecord& At(std::size_t index) const { return List().at(index); }
  std::size_t Current() const { return current_; }
  const std::string& prefix() const { return List()[current_].prefix; }
  // English's until a list is built: no text needs reading to know it.
  int stringBase() const { return list_.empty() ? kEnglishBase : list_[current_].stringBase; }

  // Text `relative` of the current language; "" when it lacks it.
  std::string LoadText(int relative) const;
  // The current prefix followed by the base name: "ENU" + "PREFBOX".
  std::string LocalizedResourceName(std::string_view baseName) const;
  const std::vector<MenuItem>* Menu(std::string_view baseName) const;
  const DialogTexts* Dialog(std::string_view baseName) const;
  // The current language's dialog, or the program's English one when it has none.
  const DialogTexts* DialogWithFallback(std::string_view baseName) const;

  // The program's own resources (both built-in languages).
  static const ResourceSource& Program();

private:
  const ResourceSource& Source() const { return module_ ? *module_ : Program(); }
  // The list, with the built-in languages when none was built.
  const std::vector<LanguageRecord>& List() const;
  mutable std::vector<LanguageRecord> list_;
  std::size_t current_ = 0;
  std::optional<ResourceSource> module_;  // the loaded module of the current language
};

// The program's language state, used by LoadText.
Languages& CurrentLanguages();

// Directories searched for language modules: the program's own directory
// and the installed data directory.
std::vector<std::string> LanguageModuleDirectories();

}  // namespace kvx
