#pragma once
// The settings one command runs with: the settings file, with every
// --set KEY=VALUE laid over it (the file itself is not changed).

#include "Arguments.h"

#include "shell/Settings.h"

#include <string>

namespace kvx::cli {

// False with `error` set, one line, on a setting that does not exist or a
// value it cannot take.
bool LoadCommandSettings(const Arguments& args, Settings& settings, std::string& error);

}  // namespace kvx::cli
