#pragma once
// Command-line options of one subcommand: --name VALUE, --name=VALUE, -x,
// -x VALUE, and positional arguments; "--" ends the options.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvx::cli {

struct OptionSpec {
  std::string name;        // "--format" or "-o"
  bool takesValue = false;
  std::string alias;       // another spelling, "" for none
};

class Arguments {
public:
  // False with `error` set on an unknown option or a missing value.
  bool Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs, std::string& error);

  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  std::optional<std::string> Value(const std::string& name) const;
  const std::vector<std::string>& positional() const { return positional_; }

private:
  std::map<std::string, std::string> values_;  // by the option's name
  std::vector<std::string> positional_;
};

}  // namespace kvx::cli
