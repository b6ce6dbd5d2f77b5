#include "shell/ResourceSource.h"

#include "shell/PathUtils.h"

#include <fstream>
#include <iterator>

namespace kvx {

namespace {

// Menu sections: popup=TEXT ... end=, NUMBER=TEXT, separator=, title=TEXT.
bool ParseMenu(const std::vector<std::pair<std::string, std::string>>& entries, std::vector<MenuItem>& out,
               std::string& error) {
  std::vector<std::vector<MenuItem>*> open{&out};
  for (const auto& [key, text] : entries) {
    MenuItem item;
    item.text = text;
    if (key == "popup") {
      if (open.size() > kMaxMenuDepth) {
        error = "popup= nested more than " + std::to_string(kMaxMenuDepth) + " deep";
        return false;
      }
      item.kind = MenuItem::Kind::Popup;
      open.back()->push_back(std::move(item));
      open.push_back(&open.back()->back().items);
      continue;
    }
    if (key == "end") {
      if (open.size() == 1) {
        error = "end= without popup=";
        return false;
      }
      open.pop_back();
      continue;
    }
    if (key == "separator") {
      item.kind = MenuItem::Kind::Separator;
    } else if (key == "title") {
      item.kind = MenuItem::Kind::Title;
    } else if (!key.empty() && key.find_first_not_of("0123456789") == std::string::npos && key.size() <= 5) {
      item.command = std::stoi(key);
    } else {
      error = "unknown menu entry " + key;
      return false;
    }
    open.back()->push_back(std::move(item));
  }
  if (open.size() != 1) {
    error = "popup= without end=";
    return false;
  }
  return true;
}

}  // namespace

std::string DialogTexts::Control(int id) const { return Control(std::to_string(id)); }

std::string DialogTexts::Control(std::string_view key) const {
  const auto it = controls.find(std::string(key));
  return it == controls.end() ? std::string() : it->second;
}

bool ResourceSource::Add(std::string_view content, int stringBase, std::string* error) {
  std::string why;
  std::optional<TextCatalogue> catalogue = ParseTextCatalogue(content, &why);
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (!catalogue) return fail(why);
  for (const auto& [number, text] : catalogue->strings) strings_[stringBase + number] = text;
  for (const auto& [header, entries] : catalogue->sections) {
    const std::size_t space = header.find(' ');
    const std::string kind = header.substr(0, space);
    const std::string name = space == std::string::npos ? "" : ToUpperAscii(TrimRight(header.substr(space + 1)));
    if (name.empty()) return fail("section [" + header + "] has no name");
    if (kind == "menu") {
      std::vector<MenuItem> items;
      if (!ParseMenu(entries, items, why)) return fail("[" + header + "]: " + why);
      menus_[name] = std::move(items);
    } else if (kind == "dialog") {
      DialogTexts& dialog = dialogs_[name];
      for (const auto& [key, text] : entries) {
        if (key == "caption") dialog.caption = text;
        else dialog.controls[key] = text;
      }
    } else {
      return fail("unknown section [" + header + "]");
    }
  }
  return true;
}

std::optional<ResourceSource> ResourceSource::FromFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ResourceSource source;
  if (!source.Add(content, 0, error)) return std::nullopt;
  return source;
}

std::optional<std::string> ResourceSource::Text(int number) const {
  const auto it = strings_.find(number);
  if (it == strings_.end()) return std::nullopt;
  return it->second;
}

const std::vector<MenuItem>* ResourceSource::Menu(std::string_view name) const {
  const auto it = menus_.find(ToUpperAscii(name));
  return it == menus_.end() ? nullptr : &it->second;
}

const DialogTexts* ResourceSource::Dialog(std::string_view name) const {
  const auto it = dialogs_.find(ToUpperAscii(name));
  return it == dialogs_.end() ? nullptr : &it->second;
}

std::vector<int> ResourceSource::TextNumbers() const {
  std::vector<int> numbers;
  for (const auto& entry : strings_) numbers.push_back(entry.first);
  return numbers;
}

std::vector<std::string> ResourceSource::MenuNames() const {
  std::vector<std::string> names;
  for (const auto& entry : menus_) names.push_back(entry.first);
  return names;
}

std::vector<std::string> ResourceSource::DialogNames() const {
  std::vector<std::string> names;
  for (const auto& entry : dialogs_) names.push_back(entry.first);
  return names;
}

}  // namespace kvx
