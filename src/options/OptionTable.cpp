#include "OptionTable.h"

namespace kvx::options {

std::vector<OptionDef> AllOptions(const std::vector<OptionGroup>& groups) {
  std::vector<OptionDef> all;
  for (const OptionGroup& group : groups) all.insert(all.end(), group.options.begin(), group.options.end());
  return all;
}

}  // namespace kvx::options
