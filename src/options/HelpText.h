#pragma once
// The --help texts of a program and of each of its commands.

#include "OptionTable.h"

#include <string>

namespace kvx::options {

std::string ProgramHelp(const ProgramSpec& program);
std::string CommandHelp(const ProgramSpec& program, const CommandSpec& command);

// A command's forms with their options mark: "ls FILE [\\DIR] [OPTIONS]".
std::vector<std::string> CommandForms(const ProgramSpec& program, const CommandSpec& command);

// "-o, --output OUT" or "--truncate".
std::string OptionLabel(const OptionSpec& option);

}  // namespace kvx::options
