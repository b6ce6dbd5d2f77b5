#pragma once
// A program's manual page, in the man macros of roff.

#include "OptionTable.h"

#include <string>

namespace kvx::options {

std::string ManPage(const ProgramDef& program);

}  // namespace kvx::options
