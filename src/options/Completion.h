#pragma once
// Shell completion scripts for a program, made from its option table.

#include "OptionTable.h"

#include <string>

namespace kvx::options {

// A script for bash-completion's completions directory.
std::string BashCompletion(const ProgramDef& program);
// A script for a directory on zsh's $fpath, named _PROGRAM.
std::string ZshCompletion(const ProgramDef& program);

}  // namespace kvx::options
