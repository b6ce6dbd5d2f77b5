#pragma once
// Where texts, menus and dialog texts are looked up: the program's own
// resources (English and French) or one language module.

#include "shell/TextCatalogue.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// Popups inside popups a menu may hold. Real menus go two or three levels
// deep; a file nesting them by the hundred thousand would overflow the stack
// of every walk over the menu, its destruction included.
inline constexpr std::size_t kMaxMenuDepth = 16;

struct MenuItem {
  enum class Kind { Command, Popup, Separator, Title };
  Kind kind = Kind::Command;
  int command = 0;
  std::string text;
  std::vector<MenuItem> items;  // of a popup
};

struct DialogTexts {
  std::string caption;
  std::map<std::string, std::string> controls;  // by control number or symbolic key
  // The text of a control, "" when the dialog has none for it.
  std::string Control(int id) const;
  std::string Control(std::string_view key) const;
};

class ResourceSource {
public:
  // Adds one language file's resources; its strings are stored at base +
  // relative number. False (with error set) when the file is malformed.
  bool Add(std::string_view content, int stringBase, std::string* error);
  // The same, parsed only when first looked up: the strings when a text
  // they may hold is, menus and dialogs when one is. `content` must outlive
  // the source; malformed content adds what Add would have added.
  void AddDeferred(std::string_view content, int stringBase);
  // The program's own content, checked when it is built: added as by
  // AddDeferred, and the first text looked up is found where it lies,
  // without reading the whole of it.
  void AddProgramTexts(std::string_view content, int stringBase);
  // Reads a language module file (strings at base 0).
  static std::optional<ResourceSource> FromFile(const std::string& path, std::string* error);

  std::optional<std::string> Text(int number) const;
  // Names compare without regard to case ("ENUAboutBox" finds ENUABOUTBOX).
  const std::vector<MenuItem>* Menu(std::string_view name) const;
  const DialogTexts* Dialog(std::string_view name) const;
  std::vector<int> TextNumbers() const;
  std::vector<std::string> MenuNames() const;
  std::vector<std::string> DialogNames() const;

private:
  struct Tables {
    std::map<int, std::string> strings;
    std::map<std::string, std::vector<MenuItem>> menus;  // by upper-case name
    std::map<std::string, DialogTexts> dialogs;          // by upper-case name
  };
  struct Deferred {
    std::string_view content;
    int stringBase = 0;
    bool stringsRead = false;
    bool sectionsRead = false;
    bool checked = false;  // known to parse
    bool looked = false;   // a text was looked up in it
    bool indexed = false;
    std::vector<RawText> index;  // its texts, for looking up a few
  };
  static void TakeStrings(Tables& tables, TextCatalogue& catalogue, int stringBase);
  static bool TakeSections(Tables& tables, const TextCatalogue& catalogue, std::string* error);
  // The tables once every deferred content's strings are read.
  const Tables& WithStrings() const;
  // The tables once every deferred content's menus and dialogs are read.
  const Tables& WithSections() const;

  // Lookups read deferred content as they need it.
  mutable std::vector<Deferred> deferred_;  // in the order added
  mutable Tables tables_;
};

}  // namespace kvx
