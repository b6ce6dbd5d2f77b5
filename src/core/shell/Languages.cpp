#include "shell/Languages.h"

#include "shell/PathUtils.h"
#include "shell/TextIds.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <unistd.h>

namespace kvx::resources {
extern const std::string_view enu_texts;
extern const std::string_view fra_texts;
}  // namespace kvx::resources

namespace kvx {

namespace {

LanguageRecord RecordFrom(const ResourceSource& source, int base) {
  LanguageRecord r;
  r.codeList = source.Text(base + kTxtSystemCodes).value_or("");
  r.prefix = source.Text(base + kTxtLanguagePrefix).value_or("");
  r.displayName = source.Text(base + kTxtLanguageName).value_or("");
  r.stringBase = base;
  return r;
}

// Files named KAVORN*.T16 in any case, in name order.
std::vector<std::string> ModuleFiles(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string upper = ToUpperAscii(name);
    if (upper.size() >= 10 && upper.rfind("KAVORN", 0) == 0 && upper.substr(upper.size() - 4) == ".T16" &&
        entry.is_regular_file(ec))
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Whether `code` is one whole element of a '|'-separated code list.
bool CodeListHas(const std::string& list, const std::string& code) {
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t bar = list.find('|', start);
    const std::size_t end = bar == std::string::npos ? list.size() : bar;
    if (list.compare(start, end - start, code) == 0) return true;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return false;
}

}  // namespace

const ResourceSource& Languages::Program() {
  static const ResourceSource program = [] {
    ResourceSource source;
    source.AddProgramTexts(resources::enu_texts, kEnglishBase);
    source.AddProgramTexts(resources::fra_texts, kFrenchBase);
    return source;
  }();
  return program;
}

const std::vector<LanguageRecord>& Languages::List() const {
  if (list_.empty()) {
    for (int base : {kEnglishBase, kFrenchBase}) {
      LanguageRecord r = RecordFrom(Program(), base);
      r.builtIn = true;
      list_.push_back(r);
    }
  }
  return list_;
}

void Languages::BuildLanguageList(const std::vector<std::string>& moduleDirectories) {
  list_.clear();
  module_.reset();
  current_ = 0;
  List();
  std::vector<std::filesystem::path> seen;
  for (const std::string& dir : moduleDirectories) {
    for (const std::string& path : ModuleFiles(dir)) {
      std::error_code ec;
      const auto canonical = std::filesystem::canonical(path, ec);
      if (ec || std::find(seen.begin(), seen.end(), canonical) != seen.end()) continue;
      seen.push_back(canonical);
      const std::optional<ResourceSource> module = ResourceSource::FromFile(path, nullptr);
      if (!module || module->Text(kTxtVersion) != std::string(kTextsVersion)) continue;
      LanguageRecord r = RecordFrom(*module, 0);
      r.modulePath = path;
      list_.push_back(r);
    }
  }
}

void Languages::ChooseLanguage(const std::string& setting, const std::string& systemCode) {
  const std::vector<LanguageRecord>& list = List();
  const std::string wanted = ToUpperAscii(setting.substr(0, 8));
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].prefix == wanted && SelectLanguage(i)) return;
  const std::string code = ToUpperAscii(systemCode.substr(0, 18));
  for (std::size_t i = 0; i < list.size(); ++i)
    if (CodeListHas(list[i].codeList, code) && SelectLanguage(i)) return;
  SelectLanguage(0);
}

bool Languages::SelectLanguage(std::size_t index) {
  if (index >= List().size()) return false;
  if (list_[index].builtIn) {
    module_.reset();
  } else {
    std::optional<ResourceSource> module = ResourceSource::FromFile(list_[index].modulePath, nullptr);
    if (!module) return false;
    module_ = std::move(module);
  }
  current_ = index;
  return true;
}

std::string Languages::LoadText(int relative) const {
  return Source().Text(stringBase() + relative).value_or("");
}

std::string Languages::LocalizedResourceName(std::string_view baseName) const {
  return prefix() + std::string(baseName);
}

const std::vector<MenuItem>* Languages::Menu(std::string_view baseName) const {
  return Source().Menu(LocalizedResourceName(baseName));
}

const DialogTexts* Languages::Dialog(std::string_view baseName) const {
  return Source().Dialog(LocalizedResourceName(baseName));
}

const DialogTexts* Languages::DialogWithFallback(std::string_view baseName) const {
  if (const DialogTexts* own = Dialog(baseName)) return own;
  return Program().Dialog("ENU" + std::string(baseName));
}

Languages& CurrentLanguages() {
  static Languages languages;
  return languages;
}

std::vector<std::string> LanguageModuleDirectories() {
  std::vector<std::string> dirs;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) dirs.push_back(self.parent_path().string());
  dirs.push_back(KAVORNIX_DATA_DIR);
  return dirs;
}

}  // namespace kvx
