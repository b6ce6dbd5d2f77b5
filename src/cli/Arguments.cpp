#include "Arguments.h"

namespace kvx::cli {

bool Arguments::Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                      std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      positional_.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = a, value;
    bool inlineValue = false;
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    const OptionSpec* option = nullptr;
    for (const OptionSpec& s : specs)
      if (s.name == name || (!s.alias.empty() && s.alias == name)) option = &s;
    if (!option) {
      error = "unknown option " + name;
      return false;
    }
    if (option->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) {
        error = "option " + name + " needs a value";
        return false;
      }
      value = args[++i];
    } else if (!option->takesValue && inlineValue) {
      error = "option " + name + " takes no value";
      return false;
    }
    values_[option->name] = value;
  }
  return true;
}

std::optional<std::string> Arguments::Value(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace kvx::cli
