#include "shell/XdgPaths.h"

#include "shell/PathUtils.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace kvx {

namespace {
std::string AbsoluteOr(const char* variable, const std::string& fallback) {
  const std::string value = EnvironmentValue(variable);
  return !value.empty() && value.front() == '/' ? value : fallback;
}
}  // namespace

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string HomeDirectory() {
  std::string home = EnvironmentValue("HOME");
  if (home.empty())
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) home = user->pw_dir;
  return home;
}

std::string XdgConfigHome() { return AbsoluteOr("XDG_CONFIG_HOME", JoinPath(HomeDirectory(), ".config")); }

std::string XdgDataHome() { return AbsoluteOr("XDG_DATA_HOME", JoinPath(HomeDirectory(), ".local/share")); }

}  // namespace kvx
