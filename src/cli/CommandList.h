#pragma once
// The subcommands, in the order the help lists them.

#include "Command.h"

namespace kvx::cli {

std::unique_ptr<Command> MakeNewCommand();
std::unique_ptr<Command> MakeListCommand();
std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakeCatCommand();
std::unique_ptr<Command> MakeAttribCommand();
std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeCopyCommand();
std::unique_ptr<Command> MakeExtractCommand();
std::unique_ptr<Command> MakeInjectCommand();
std::unique_ptr<Command> MakeRemoveCommand();
std::unique_ptr<Command> MakeRenameCommand();
std::unique_ptr<Command> MakeMoveCommand();
std::unique_ptr<Command> MakeMakeDirCommand();
std::unique_ptr<Command> MakeLabelCommand();
std::unique_ptr<Command> MakeDefragCommand();
std::unique_ptr<Command> MakeConvertCommand();
std::unique_ptr<Command> MakeDrivesCommand();
std::unique_ptr<Command> MakeReadDiskCommand();
std::unique_ptr<Command> MakeWriteDiskCommand();
std::unique_ptr<Command> MakeFormatDiskCommand();
std::unique_ptr<Command> MakeCompareCommand();
std::unique_ptr<Command> MakeSimCommand();
std::unique_ptr<Command> MakeBatchCommand();

}  // namespace kvx::cli
