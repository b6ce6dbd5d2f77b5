#include "CommandSettings.h"

#include "shell/CodePage.h"
#include "shell/PathUtils.h"
#include "shell/Profile.h"
#include "shell/RecentFiles.h"
#include "shell/SettingOverride.h"
#include "shell/SettingsLocation.h"
#include "shell/SystemProfile.h"

namespace kvx::cli {

bool LoadCommandSettings(const Arguments& args, Settings& settings, std::string& error) {
  Profile profile(SettingsPath(""));
  for (const std::string& assignment : args.Values("--set")) {
    if (const Status set = OverrideSetting(profile, assignment); !set) {
      error = set.detail();
      return false;
    }
    // The loader falls back to 437 in silence; a page asked for is checked.
    if (ToLowerAscii(assignment.substr(0, assignment.find('='))) == "codepage" &&
        !IsSupportedCodePage(static_cast<int>(ReadInt(profile, kSettingsSection, "CodePage")))) {
      error = "code pages 437 and 850 are known";
      return false;
    }
  }
  RecentList recent;
  LoadSettings(profile, settings, recent, HostSystem(), [](const std::string&) {});
  return true;
}

}  // namespace kvx::cli
