#include "shell/SettingOverride.h"

#include "shell/PathUtils.h"
#include "shell/Profile.h"
#include "shell/Settings.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

namespace kvx {

namespace {

std::vector<SettingKey> MakeKeys() {
  std::vector<SettingKey> keys;
  for (const SwitchEntry& entry : kSwitches) keys.push_back({entry.key, SettingKind::Switch});
  // Read-only in the window: the file alone sets them.
  for (const char* key : {"USECTL3D", "TBAlternateLook", "TBAlternateBitmap", "ChangeAlwaysDDPT", "UseDpmi", "UseIoCtl",
                          "UseIoCtlReadBoot"})
    keys.push_back({key, SettingKind::Switch});
  for (const char* key : {"Floppy", "SortDir", "CodePage", "HeightFont", "ItalicFont", "WeightFont", "NbLruItem"})
    keys.push_back({key, SettingKind::Number});
  for (const char* key : {"sLanguage", "DefaultViewer", "Font", "MethExtr", "PathExtract", "DriveA", "DriveB"})
    keys.push_back({key, SettingKind::Text});
  return keys;
}

// A yes or no as people write it; nothing for anything else.
std::optional<bool> ParseSwitch(const std::string& text) {
  const std::string word = ToLowerAscii(text);
  for (const char* yes : {"true", "yes", "on", "1"})
    if (word == yes) return true;
  for (const char* no : {"false", "no", "off", "0"})
    if (word == no) return false;
  return std::nullopt;
}

bool IsNumber(const std::string& text) {
  const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  return text.size() > digits && text.size() <= 11 && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

}  // namespace

const std::vector<SettingKey>& OverridableSettings() {
  static const std::vector<SettingKey> keys = MakeKeys();
  return keys;
}

Status OverrideSetting(Profile& profile, const std::string& assignment) {
  const std::size_t equals = assignment.find('=');
  const std::string name = assignment.substr(0, equals);
  const SettingKey* found = nullptr;
  for (const SettingKey& key : OverridableSettings())
    if (ToLowerAscii(key.key) == ToLowerAscii(name)) found = &key;
  if (!found) return Status::Fail(Cause::NotFound, name, FormatTextId(kTxtNoSuchSetting, {name}));
  const std::string value = equals == std::string::npos ? "" : assignment.substr(equals + 1);
  switch (found->kind) {
    case SettingKind::Switch:
      if (const std::optional<bool> on = ParseSwitch(value)) {
        WriteBool(profile, kSettingsSection, found->key, *on);
        return Status();
      }
      return Status::Fail(Cause::Unsupported, found->key, FormatTextId(kTxtSettingTakesSwitch, {found->key}));
    case SettingKind::Number:
      if (!IsNumber(value))
        return Status::Fail(Cause::Unsupported, found->key, FormatTextId(kTxtSettingTakesNumber, {found->key}));
      break;
    case SettingKind::Text:
      break;
  }
  profile.Set(kSettingsSection, found->key, value);
  return Status();
}

}  // namespace kvx
