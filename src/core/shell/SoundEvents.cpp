#include "shell/SoundEvents.h"

#include "shell/Profile.h"

namespace kvx {

namespace {

constexpr std::size_t kTypeLength = 29;
constexpr std::size_t kFileLength = 4095;  // host paths, not DOS ones

const char* TypeName(SoundEventSettings::Type type) {
  switch (type) {
    case SoundEventSettings::None: return "NoSound";
    case SoundEventSettings::Beep: return "Beep";
    case SoundEventSettings::PlayFile: break;
  }
  return "PlayFile";
}

}  // namespace

SoundSettings DefaultSoundSettings() {
  SoundSettings sounds;
  for (std::size_t i = 0; i < kSoundEventCount; ++i)
    sounds[i].type = kSoundEvents[i].hasMessage ? SoundEventSettings::Beep : SoundEventSettings::None;
  return sounds;
}

void ReadSoundSettings(const Profile& profile, const std::string& section, SoundSettings& sounds) {
  for (std::size_t i = 0; i < kSoundEventCount; ++i) {
    const SoundEventInfo& info = kSoundEvents[i];
    const std::string name = info.name;
    SoundEventSettings& event = sounds[i];
    const std::string type = profile.Get(section, name + "TypeOfSound", info.hasMessage ? "B" : "N", kTypeLength);
    const char first = type.empty() ? '\0' : type.front();
    if (first == 'N' || first == 'n') event.type = SoundEventSettings::None;
    else if (first == 'B' || first == 'b') event.type = SoundEventSettings::Beep;
    else event.type = SoundEventSettings::PlayFile;
    event.file = profile.Get(section, name + "SoundFile", "", kFileLength);
    event.showMessage = info.hasMessage && ReadBool(profile, section, name + "Message", false);
  }
}

void WriteSoundSettings(Profile& profile, const std::string& section, const SoundSettings& sounds) {
  for (std::size_t i = 0; i < kSoundEventCount; ++i) {
    const SoundEventInfo& info = kSoundEvents[i];
    const std::string name = info.name;
    profile.Set(section, name + "TypeOfSound", TypeName(sounds[i].type));
    profile.Set(section, name + "SoundFile", sounds[i].file);
    if (info.hasMessage) WriteBool(profile, section, name + "Message", sounds[i].showMessage);
  }
}

}  // namespace kvx
