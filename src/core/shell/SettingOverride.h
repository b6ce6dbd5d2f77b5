#pragma once
// Settings given for one run ("OnlyStdFmt=false"): laid over the settings
// file in memory before it is read, never written back.

#include "shell/Status.h"

#include <string>
#include <vector>

namespace kvx {

class Profile;

enum class SettingKind { Switch, Number, Text };

struct SettingKey {
  const char* key;
  SettingKind kind;
};

// Every key of the settings section a run can be given: the switches, the
// numbers and texts, the drives and the code page (not the recent files,
// the window's place, the sounds or the statistics).
const std::vector<SettingKey>& OverridableSettings();

// Puts "Key=Value" into the settings section of the profile. The key is
// matched without regard to case; a switch takes true, false, yes, no, on,
// off, 1 or 0 and is written as the file writes it. Fails, changing nothing,
// on an unknown key or a value the setting cannot take.
Status OverrideSetting(Profile& profile, const std::string& assignment);

}  // namespace kvx
