#include "OptionTable.h"

namespace kvx::options {

std::vector<OptionSpec> AllOptions(const std::vector<OptionGroup>& groups) {
  std::vector<OptionSpec> all;
  for (const OptionGroup& group : groups) all.insert(all.end(), group.options.begin(), group.options.end());
  return all;
}

}  // namespace kvx::options
