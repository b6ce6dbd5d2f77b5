#pragma once
// The subcommands, in the order the help lists them.

#include "Command.h"

namespace kvx::cli {

std::unique_ptr<Command> MakeNewCommand();
std::unique_ptr<Command> MakeListCommand();
std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakeCopyCommand();

}  // namespace kvx::cli
