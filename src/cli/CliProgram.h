#pragma once
// The tool's own table: its commands, the options every command takes, and
// what its help and manual page say about the tool as a whole.

#include "Command.h"

#include <memory>
#include <vector>

namespace kvx::cli {

options::OptionGroup EveryCommandOptions();
options::ProgramDef CliProgram(const std::vector<std::unique_ptr<Command>>& commands);

}  // namespace kvx::cli
