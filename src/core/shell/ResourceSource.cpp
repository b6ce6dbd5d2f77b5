#include "shell/ResourceSource.h"

#include "shell/PathUtils.h"

#include <algorithm>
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

void ResourceSource::TakeStrings(Tables& tables, TextCatalogue& catalogue, int stringBase) {
  // The catalogue's entries move over whole; a text of the same number is replaced.
  for (auto it = catalogue.strings.begin(); it != catalogue.strings.end();) {
    auto entry = catalogue.strings.extract(it++);
    entry.key() += stringBase;
    auto placed = tables.strings.insert(std::move(entry));
    if (!placed.inserted) placed.position->second = std::move(placed.node.mapped());
  }
}

bool ResourceSource::TakeSections(Tables& tables, const TextCatalogue& catalogue, std::string* error) {
  std::string why;
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  for (const auto& [header, entries] : catalogue.sections) {
    const std::size_t space = header.find(' ');
    const std::string kind = header.substr(0, space);
    const std::string name = space == std::string::npos ? "" : ToUpperAscii(TrimRight(header.substr(space + 1)));
    if (name.empty()) return fail("section [" + header + "] has no name");
    if (kind == "menu") {
      std::vector<MenuItem> items;
      if (!ParseMenu(entries, items, why)) return fail("[" + header + "]: " + why);
      tables.menus[name] = std::move(items);
    } else if (kind == "dialog") {
      DialogTexts& dialog = tables.dialogs[name];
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

bool ResourceSource::Add(std::string_view content, int stringBase, std::string* error) {
  std::string why;
  std::optional<TextCatalogue> catalogue = ParseTextCatalogue(content, &why);
  if (!catalogue) {
    if (error) *error = why;
    return false;
  }
  TakeStrings(tables_, *catalogue, stringBase);
  return TakeSections(tables_, *catalogue, error);
}

void ResourceSource::AddDeferred(std::string_view content, int stringBase) {
  deferred_.push_back({.content = content, .stringBase = stringBase});
}

void ResourceSource::AddProgramTexts(std::string_view content, int stringBase) {
  deferred_.push_back({.content = content, .stringBase = stringBase, .checked = true});
}

const ResourceSource::Tables& ResourceSource::WithStrings() const {
  // Read in the order added, so that a later text of the same number wins as with Add.
  for (Deferred& d : deferred_) {
    if (d.stringsRead) continue;
    d.stringsRead = true;
    if (std::optional<TextCatalogue> catalogue = ParseTextCatalogue(d.content, nullptr, CatalogueParts::Strings))
      TakeStrings(tables_, *catalogue, d.stringBase);
  }
  return tables_;
}

const ResourceSource::Tables& ResourceSource::WithSections() const {
  for (Deferred& d : deferred_) {
    if (d.sectionsRead) continue;
    d.sectionsRead = true;
    if (std::optional<TextCatalogue> catalogue = ParseTextCatalogue(d.content, nullptr))
      TakeSections(tables_, *catalogue, nullptr);
  }
  return tables_;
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
  // Deferred content holds texts base to base + kMaxTextNumber; the one added
  // last wins. It is looked up where it lies: a program shows a few texts.
  for (auto d = deferred_.rbegin(); d != deferred_.rend(); ++d) {
    if (number < d->stringBase || number - d->stringBase > kMaxTextNumber) continue;
    // A program that shows one text reads no further than it.
    if (d->checked && !d->looked) {
      d->looked = true;
      if (const std::optional<std::string_view> raw = FindCatalogueString(d->content, number - d->stringBase))
        return UnescapeText(*raw);
      continue;
    }
    if (!d->indexed) {
      d->indexed = true;
      if (std::optional<std::vector<RawText>> index = IndexCatalogueStrings(d->content)) d->index = std::move(*index);
    }
    const auto it = std::lower_bound(d->index.begin(), d->index.end(), number - d->stringBase,
                                     [](const RawText& t, int n) { return t.number < n; });
    if (it != d->index.end() && it->number == number - d->stringBase) return UnescapeText(it->text);
  }
  const auto it = tables_.strings.find(number);
  if (it == tables_.strings.end()) return std::nullopt;
  return it->second;
}

const std::vector<MenuItem>* ResourceSource::Menu(std::string_view name) const {
  const auto& menus = WithSections().menus;
  const auto it = menus.find(ToUpperAscii(name));
  return it == menus.end() ? nullptr : &it->second;
}

const DialogTexts* ResourceSource::Dialog(std::string_view name) const {
  const auto& dialogs = WithSections().dialogs;
  const auto it = dialogs.find(ToUpperAscii(name));
  return it == dialogs.end() ? nullptr : &it->second;
}

std::vector<int> ResourceSource::TextNumbers() const {
  std::vector<int> numbers;
  for (const auto& entry : WithStrings().strings) numbers.push_back(entry.first);
  return numbers;
}

std::vector<std::string> ResourceSource::MenuNames() const {
  std::vector<std::string> names;
  for (const auto& entry : WithSections().menus) names.push_back(entry.first);
  return names;
}

std::vector<std::string> ResourceSource::DialogNames() const {
  std::vector<std::string> names;
  for (const auto& entry : WithSections().dialogs) names.push_back(entry.first);
  return names;
}

}  // namespace kvx
