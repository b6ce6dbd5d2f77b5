#include "Arguments.h"

#include <algorithm>
#include <utility>

namespace kvx::cli {

using options::OptionDef;

const OptionDef* Arguments::Find(const std::string& spelling) const {
  for (const OptionDef& s : defs_) {
    if (s.name == spelling || (s.shortName && spelling == std::string("-") + s.shortName) ||
        std::find(s.aliases.begin(), s.aliases.end(), spelling) != s.aliases.end())
      return &s;
  }
  return nullptr;
}

bool Arguments::Parse(const std::vector<std::string>& args, std::vector<OptionDef> defs,
                      std::string& error) {
  defs_ = std::move(defs);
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
    // The value of an option: what follows it in its word, or the next word.
    auto take = [&](const OptionDef& option, const std::string& spelling, std::optional<std::string> inlineValue) {
      if (!option.TakesValue()) {
        if (inlineValue) {
          error = "option " + spelling + " takes no value";
          return false;
        }
        values_[option.name].emplace_back();
        return true;
      }
      if (!inlineValue) {
        if (i + 1 >= args.size()) {
          error = "option " + spelling + " needs a value (" + option.value + ")";
          return false;
        }
        inlineValue = args[++i];
      }
      values_[option.name].push_back(*inlineValue);
      return true;
    };
    if (a.rfind("--", 0) == 0 || Find(a)) {
      const auto eq = a.find('=');
      const std::string spelling = a.substr(0, eq);
      const OptionDef* option = Find(spelling);
      if (!option) {
        error = "unknown option " + spelling;
        return false;
      }
      std::optional<std::string> value;
      if (eq != std::string::npos) value = a.substr(eq + 1);
      if (!take(*option, spelling, value)) return false;
      continue;
    }
    // Short options, one or more in a word: -R, -Ry, -oOUT.
    for (std::size_t k = 1; k < a.size(); ++k) {
      const std::string spelling = std::string("-") + a[k];
      const OptionDef* option = Find(spelling);
      if (!option) {
        error = "unknown option " + spelling + (a.size() > 2 ? " in " + a : "");
        return false;
      }
      std::optional<std::string> rest;
      if (option->TakesValue() && k + 1 < a.size()) rest = a.substr(k + 1);
      if (!take(*option, spelling, rest)) return false;
      if (option->TakesValue()) break;
    }
  }
  return true;
}

std::optional<std::string> Arguments::Value(const std::string& name) const {
  const std::vector<std::string> all = Values(name);
  if (all.empty()) return std::nullopt;
  return all.back();
}

std::vector<std::string> Arguments::Values(const std::string& name) const {
  const OptionDef* option = Find(name);
  if (!option) return {};
  const auto it = values_.find(option->name);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace kvx::cli
