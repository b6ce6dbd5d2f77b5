#pragma once
// A command line read by an option table: --name VALUE, --name=VALUE, -x,
// -x VALUE, -xVALUE, short switches together (-Ry), and positional arguments
// in any place; "--" ends the options.

#include "OptionTable.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvx::cli {

class Arguments {
public:
  // False with `error` set, one line, on an unknown option or a missing value.
  bool Parse(const std::vector<std::string>& args, std::vector<options::OptionDef> defs,
             std::string& error);

  // Any spelling of the option: "-o", "--output".
  bool Has(const std::string& name) const { return Value(name).has_value(); }
  // The last value given, or every value in order (an option given again,
  // such as --set A=1 --set B=2).
  std::optional<std::string> Value(const std::string& name) const;
  std::vector<std::string> Values(const std::string& name) const;
  const std::vector<std::string>& positional() const { return positional_; }

private:
  const options::OptionDef* Find(const std::string& spelling) const;

  std::vector<options::OptionDef> defs_;
  std::map<std::string, std::vector<std::string>> values_;  // by the option's long name
  std::vector<std::string> positional_;
};

}  // namespace kvx::cli
