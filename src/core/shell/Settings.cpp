#include "shell/Settings.h"

#include "shell/CodePage.h"
#include "shell/Profile.h"
#include "shell/RecentFiles.h"
#include "shell/SystemProfile.h"

namespace kvx {

namespace {

// Text limits. Host paths get the host's limit rather than the 79 and 127
// characters of DOS paths.
constexpr std::size_t kLanguageLength = 8;
constexpr std::size_t kViewerLength = 254;
constexpr std::size_t kFaceNameLength = 31;
constexpr std::size_t kMethodLength = 8;
constexpr std::size_t kPathLength = 4095;
constexpr std::size_t kGeometryLength = 1024;

constexpr int kMinShown = 4;
constexpr int kDefaultCodePage = 437;

std::string FileKey(int n) { return "File" + std::to_string(n); }

const char* MethodName(ExtractMethod method) {
  switch (method) {
    case ExtractMethod::Flat: return "FLAT";
    case ExtractMethod::Create: return "CREATE";
    case ExtractMethod::None: break;
  }
  return "NONE";
}

ExtractMethod MethodFromText(const std::string& text) {
  const char first = text.empty() ? '\0' : text.front();
  if (first == 'F' || first == 'f') return ExtractMethod::Flat;
  if (first == 'C' || first == 'c') return ExtractMethod::Create;
  return ExtractMethod::None;
}

void ReadFont(const Profile& profile, FontDescription& font) {
  const std::string s = kSettingsSection;
  font = FontDescription{};
  const auto height = static_cast<std::int16_t>(ReadInt(profile, s, "HeightFont"));
  font.height = height == 0 ? std::int16_t{-13} : height;
  font.italic = static_cast<std::uint8_t>(ReadInt(profile, s, "ItalicFont"));
  font.weight = static_cast<std::int16_t>(ReadInt(profile, s, "WeightFont"));
  font.faceName = profile.Get(s, "Font", font.faceName, kFaceNameLength);
}

std::string DefaultExtractPath(const SystemProfile& system) {
  std::string dir = system.TempDirectory();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::optional<std::string> ReadOptionalText(const Profile& profile, const std::string& key) {
  if (!profile.Has(kSettingsSection, key)) return std::nullopt;
  return profile.Get(kSettingsSection, key, "", kPathLength);
}

}  // namespace

void LoadSettings(const Profile& profile, Settings& settings, RecentList& recent, const SystemProfile& system,
                  const LanguageChoice& chooseLanguage) {
  const std::string s = kSettingsSection;
  settings.useCtl3d = ReadBool(profile, s, "USECTL3D", true);

  settings.language = profile.Get(s, "sLanguage", "", kLanguageLength);
  if (chooseLanguage) chooseLanguage(settings.language);

  for (const SwitchEntry& entry : kSwitches)
    settings.*entry.member = ReadBool(profile, s, entry.key, entry.defaultValue);

  settings.tbAlternateLook = ReadBool(profile, s, "TBAlternateLook", false);
  settings.tbAlternateBitmap = ReadBool(profile, s, "TBAlternateBitmap", false);
  settings.changeAlwaysDdpt = ReadBool(profile, s, "ChangeAlwaysDDPT", false);
  settings.useDpmi = ReadBool(profile, s, "UseDpmi", false);
  settings.useIoCtl = ReadBool(profile, s, "UseIoCtl", true);
  settings.useIoCtlReadBoot = ReadBool(profile, s, "UseIoCtlReadBoot", false);
  settings.useDpmiWorking = settings.useDpmi;
  settings.useIoCtlWorking = settings.useIoCtl;
  settings.useIoCtlReadBootWorking = settings.useIoCtlReadBoot;

  settings.floppy = static_cast<std::uint8_t>(ReadInt(profile, s, "Floppy"));
  const std::int32_t sortDir = ReadInt(profile, s, "SortDir");
  settings.sortDir = sortDir >= 'I' && sortDir <= 'L' ? static_cast<char>(sortDir) : 'I';
  settings.driveA = ReadOptionalText(profile, "DriveA");
  settings.driveB = ReadOptionalText(profile, "DriveB");
  const std::int32_t codePage = profile.Has(s, "CodePage") ? ReadInt(profile, s, "CodePage") : kDefaultCodePage;
  settings.codePage = IsSupportedCodePage(codePage) ? codePage : kDefaultCodePage;
  settings.longNames = ReadBool(profile, s, "LongNames", true);
  settings.windowGeometry = profile.Get(s, "WindowGeometry", "", kGeometryLength);

  settings.defaultViewer = profile.Get(s, "DefaultViewer", "", kViewerLength);

  // The window program turns the description into a real font.
  ReadFont(profile, settings.font);

  settings.pathExtract = profile.Get(s, "PathExtract", DefaultExtractPath(system), kPathLength);

  settings.methExtr = MethodFromText(profile.Get(s, "MethExtr", "N", kMethodLength));

  const std::int32_t shown = ReadInt(profile, s, "NbLruItem");
  settings.nbLruItem = shown >= kMinShown && shown <= RecentList::kCapacity ? shown : RecentList::kDefaultShown;
  recent.RecentSetShown(settings.nbLruItem);
  for (int n = 1; n <= RecentList::kCapacity; ++n) {
    const std::string path = profile.Get(s, FileKey(n), "", kPathLength);
    if (path.empty()) break;
    recent.RecentPut(n - 1, path);
  }

  ReadSoundSettings(profile, s, settings.sounds);
}

bool SaveSettings(Profile& profile, const Settings& settings, const RecentList& recent,
                  const std::string& currentLanguagePrefix, const ExtensionRegistration& registerExtension) {
  if (registerExtension)
    for (const char* extension : {"IMA", "IMG", "KVL"}) registerExtension(extension);

  const std::string s = kSettingsSection;
  profile.Set(s, "sLanguage", currentLanguagePrefix);
  for (const SwitchEntry& entry : kSwitches) WriteBool(profile, s, entry.key, settings.*entry.member);

  profile.Set(s, "DefaultViewer", settings.defaultViewer);
  profile.Set(s, "Font", settings.font.faceName);
  WriteInt(profile, s, "HeightFont", settings.font.height);
  WriteInt(profile, s, "ItalicFont", settings.font.italic);
  WriteInt(profile, s, "WeightFont", settings.font.weight);
  profile.Set(s, "MethExtr", MethodName(settings.methExtr));
  profile.Set(s, "PathExtract", settings.pathExtract);
  WriteInt(profile, s, "Floppy", settings.floppy);
  WriteInt(profile, s, "SortDir", settings.sortDir);
  if (settings.driveA) profile.Set(s, "DriveA", *settings.driveA);
  if (settings.driveB) profile.Set(s, "DriveB", *settings.driveB);
  WriteInt(profile, s, "CodePage", static_cast<std::int16_t>(settings.codePage));
  WriteBool(profile, s, "LongNames", settings.longNames);
  if (!settings.windowGeometry.empty()) profile.Set(s, "WindowGeometry", settings.windowGeometry);

  for (int n = 1; n <= RecentList::kCapacity; ++n) {
    std::string path;
    recent.RecentGet(n - 1, path);
    profile.Set(s, FileKey(n), path);
  }

  WriteSoundSettings(profile, s, settings.sounds);
  return profile.Flush();
}

Statistics UpdateStatistics(Profile& profile, RunCounters& run, const SystemProfile& system) {
  const std::string s = kSettingsSection;
  const std::uint32_t now = system.Ticks();
  Statistics stats;
  stats.minutes = (now - run.startTick) / 60000u;  // wraps around with the tick counter
  run.startTick = now;

  stats.time = ReadCounter(profile, s, "Time") + stats.minutes;
  stats.read = ReadCounter(profile, s, "Read") + run.read;
  stats.write = ReadCounter(profile, s, "Write") + run.written;
  stats.create = ReadCounter(profile, s, "Create") + run.created;
  run.read = run.written = run.created = 0;

  WriteCounter(profile, s, "Time", stats.time);
  WriteCounter(profile, s, "Read", stats.read);
  WriteCounter(profile, s, "Write", stats.write);
  WriteCounter(profile, s, "Create", stats.create);
  profile.Flush();
  return stats;
}

}  // namespace kvx
