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
  std::map<int, std::string> strings_;
  std::map<std::string, std::vector<MenuItem>> menus_;  // by upper-case name
  std::map<std::string, DialogTexts> dialogs_;          // by upper-case name
};

}  // namespace kvx
