#pragma once
// Running the built command-line tool and the file-system peers in tests.

#include "support/TempDir.h"

#include <set>
#include <string>

namespace kvx::test {

inline CommandResult Cli(const std::string& args) { return RunCommand(ShellQuote(KAVORNIX_CLI) + " " + args); }

// One listed entry, as "dir|name|size|yyyy-mm-dd hh:mm" with the directory
// path and name in upper case, "." and ".." left out.
using Listing = std::set<std::string>;

// Parses `mdir -/ -a` output.
Listing ParseMdir(const std::string& text);
// Parses `kavornix-cli ls -R` output.
Listing ParseLs(const std::string& text);

}  // namespace kvx::test
