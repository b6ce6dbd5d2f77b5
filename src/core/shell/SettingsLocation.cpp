#include "shell/SettingsLocation.h"

#include "shell/PathUtils.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace kvx {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string HomeDirectory() {
  std::string home = Environment("HOME");
  if (home.empty())
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) home = user->pw_dir;
  return home;
}

}  // namespace

std::string SettingsPath(const std::string& commandLineOverride) {
  if (!commandLineOverride.empty()) return commandLineOverride;
  if (std::string path = Environment("KAVORNIX_SETTINGS"); !path.empty()) return path;
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') config = JoinPath(HomeDirectory(), ".config");
  return JoinPath(JoinPath(config, "kavornix"), "KAVORNIX.INI");
}

}  // namespace kvx
