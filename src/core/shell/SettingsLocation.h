#pragma once
// Where the settings file lives.

#include <string>

namespace kvx {

// The path given on the command line when not empty, else $KAVORNIX_SETTINGS,
// else KAVORNIX.INI in the "kavornix" directory of the user's configuration
// directory ($XDG_CONFIG_HOME, else ~/.config).
std::string SettingsPath(const std::string& commandLineOverride);

}  // namespace kvx
