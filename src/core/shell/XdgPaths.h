#pragma once
// The user's directories as the XDG base directory rules name them.

#include <string>

namespace kvx {

// The variable's value, "" when unset.
std::string EnvironmentValue(const char* name);
// $HOME, else the password database's home directory.
std::string HomeDirectory();
// $XDG_CONFIG_HOME when absolute (a relative one is invalid), else ~/.config.
std::string XdgConfigHome();
// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string XdgDataHome();

}  // namespace kvx
