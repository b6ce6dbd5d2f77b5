#include "FormatNames.h"

#include "image/FormatTable.h"

namespace kvx::cli {

std::vector<std::string> FormatNames() {
  std::vector<std::string> names;
  for (std::size_t row = 0; row < kChoiceRowCount; ++row) {
    std::string name;
    for (const char c : FormatTable[row].choiceText)  // "1.44 Mb" -> "1.44M"
      if (c != ' ' && c != 'b') name += c;
    names.push_back(name);
  }
  return names;
}

std::string FormatNameList() {
  std::string list;
  for (const std::string& name : FormatNames()) list += (list.empty() ? "" : " ") + name;
  return list;
}

}  // namespace kvx::cli
