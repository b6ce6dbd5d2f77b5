#include "shell/SettingsLocation.h"

#include "shell/PathUtils.h"
#include "shell/XdgPaths.h"

namespace kvx {

std::string SettingsPath(const std::string& commandLineOverride) {
  if (!commandLineOverride.empty()) return commandLineOverride;
  if (std::string path = EnvironmentValue("KAVORNIX_SETTINGS"); !path.empty()) return path;
  return JoinPath(JoinPath(XdgConfigHome(), "kavornix"), "KAVORNIX.INI");
}

}  // namespace kvx
