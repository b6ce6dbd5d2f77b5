#pragma once
// The program-wide shell state of one run: the settings file and record, the
// recently used files and the run counters, with start-up and save.

#include "shell/Profile.h"
#include "shell/RecentFiles.h"
#include "shell/Settings.h"

#include <string>
#include <vector>

namespace kvx {

class SystemProfile;

struct Session {
  explicit Session(const std::string& settingsPath) : profile(settingsPath) {}
  Profile profile;
  Settings settings;
  RecentList recent;
  RunCounters run;
};

// Start-up: builds the language list, reads the settings (which choose the
// language) and starts the run counters.
void StartSession(Session& session, const SystemProfile& system,
                  const std::vector<std::string>& moduleDirectories);
// Writes the settings and folds the run into the statistics.
bool SaveSession(Session& session, const SystemProfile& system, const ExtensionRegistration& registerExtension);

}  // namespace kvx
