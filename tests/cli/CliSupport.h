#pragma once
// Running the built command-line tool and the file-system peers in tests.

#include "support/TempDir.h"

#include <set>
#include <string>

namespace kvx::test {

inline CommandResult Cli(const std::string& args) { return RunCommand(ShellQuote(KAVORNIX_CLI) + " " + args); }

// A directory of its own that also holds the tool's settings and data, so
// runs neither read nor change the person's.
struct CliSandbox {
  // The tool with these arguments (already quoted for the shell).
  CommandResult Run(const std::string& args) const;
  // A path in the directory, quoted for the shell.
  std::string Q(const std::string& name) const;
  // Writes a file below the directory, making its directories.
  void Put(const std::string& name, const std::string& text) const;
  TempDir dir;
};

// One listed entry, as "dir|name|size|yyyy-mm-dd hh:mm" with the directory
// path and name in upper case, "." and ".." left out.
using Listing = std::set<std::string>;

// Parses `mdir -/ -a` output.
Listing ParseMdir(const std::string& text);
// Parses `kavornix-cli ls -R` output.
Listing ParseLs(const std::string& text);

}  // namespace kvx::test
