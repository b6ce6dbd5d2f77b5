#pragma once
// The --help texts of a program and of each of its commands.

#include "OptionTable.h"

#include <string>

namespace kvx::options {

std::string ProgramHelp(const ProgramDef& program);
std::string CommandHelp(const ProgramDef& program, const CommandDef& command);

// A command's forms with their options mark: "ls FILE [\\DIR] [OPTIONS]".
std::vector<std::string> CommandForms(const ProgramDef& program, const CommandDef& command);

// "-o, --output OUT" or "--truncate".
std::string OptionLabel(const OptionDef& option);

}  // namespace kvx::options
