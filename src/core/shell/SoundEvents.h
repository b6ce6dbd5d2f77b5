#pragma once
// The five events that can sound or show a message, and their settings.

#include "shell/TextIds.h"

#include <array>
#include <cstddef>
#include <string>

namespace kvx {

class Profile;

enum class SoundEvent { ReadFlop, EndReadFlop, WriteFlop, EndWriteFlop, EndBatch };
inline constexpr std::size_t kSoundEventCount = 5;

struct SoundEventInfo {
  const char* name;    // also the prefix of its settings keys
  int firstControl;    // first control of its group in the sound dialog
  int messageText;     // relative text number, 0 when none
  bool hasMessage;     // a completion event that can show a message box
};

// In the order of the settings keys.
inline constexpr std::array<SoundEventInfo, kSoundEventCount> kSoundEvents = {{
    {"ReadFlop", 2200, 0, false},
    {"EndReadFlop", 2210, kTxtReadCompleted, true},
    {"WriteFlop", 2220, 0, false},
    {"EndWriteFlop", 2230, kTxtWriteCompleted, true},
    {"EndBatch", 2240, kTxtBatchCompleted, true},
}};

inline const SoundEventInfo& EventInfo(SoundEvent event) { return kSoundEvents[static_cast<std::size_t>(event)]; }

struct SoundEventSettings {
  enum Type { None = 0, Beep = 1, PlayFile = 2 };
  Type type = None;
  bool showMessage = false;  // always false for events without a message
  std::string file;
  bool operator==(const SoundEventSettings&) const = default;
};

using SoundSettings = std::array<SoundEventSettings, kSoundEventCount>;

// A beep for the completion events, nothing for the others.
SoundSettings DefaultSoundSettings();

// Keys <event>TypeOfSound, <event>SoundFile and, for message events, <event>Message.
void ReadSoundSettings(const Profile& profile, const std::string& section, SoundSettings& sounds);
void WriteSoundSettings(Profile& profile, const std::string& section, const SoundSettings& sounds);

}  // namespace kvx
