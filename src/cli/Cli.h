#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kvx::cli {

// Runs the command-line tool; returns the exit code.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kvx::cli
