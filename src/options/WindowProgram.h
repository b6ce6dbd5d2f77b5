#pragma once
// The command line of the Kavornix window, kavornix.

#include "OptionTable.h"

namespace kvx::options {

ProgramDef WindowProgram();

}  // namespace kvx::options
