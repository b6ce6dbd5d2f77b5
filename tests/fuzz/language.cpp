// Language text files: parse, look every text, menu and dialog up, compose
// every text as a message format, and load the file as a language module.

#include "FuzzSandbox.h"

#include "shell/Languages.h"
#include "shell/ResourceSource.h"
#include "shell/TextCatalogue.h"
#include "shell/Texts.h"

#include <fstream>
#include <string_view>

namespace kvx::fuzz {
namespace {

std::size_t CountItems(const std::vector<MenuItem>& items) {
  std::size_t n = items.size();
  for (const MenuItem& item : items) n += CountItems(item.items);
  return n;
}

void LookEverythingUp(const ResourceSource& source) {
  for (int number : source.TextNumbers()) {
    const std::string text = source.Text(number).value_or("");
    FormatText(text, {std::string_view("name"), 1234ul, 'x'});
  }
  for (const std::string& name : source.MenuNames())
    if (const auto* menu = source.Menu(name)) CountItems(*menu);
  for (const std::string& name : source.DialogNames())
    if (const DialogTexts* dialog = source.Dialog(name)) dialog->Control(1);
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  static const Sandbox sandbox("language");
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  std::string error;
  ParseTextCatalogue(content, &error);
  ResourceSource source;
  if (!source.Add(content, kEnglishBase, &error)) return 0;
  LookEverythingUp(source);

  // As a module beside the program.
  {
    std::ofstream out(sandbox.scratch() + "/KAVORNXX.T16", std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  Languages languages;
  languages.BuildLanguageList({sandbox.scratch()});
  for (std::size_t i = 0; i < languages.Count(); ++i) {
    if (languages.At(i).builtIn || !languages.SelectLanguage(i)) continue;
    languages.LoadText(1001);
    languages.Menu("KAVORNXMENU");
    languages.DialogWithFallback("ABOUTBOX");
  }
  languages.ChooseLanguage(languages.At(languages.Count() - 1).prefix, "XXX");
  return 0;
}
