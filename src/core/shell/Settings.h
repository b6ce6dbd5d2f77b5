#pragma once
// The program's settings record, kept in section [Kavornix] of the settings
// file, and the usage statistics stored beside it.

#include "shell/SoundEvents.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kvx {

class Profile;
class RecentList;
class SystemProfile;

inline constexpr const char* kSettingsSection = "Kavornix";

// The file list font as a logical-font description.
struct FontDescription {
  std::int16_t height = -13;
  std::int16_t width = 0;
  std::int16_t escapement = 0;
  std::int16_t orientation = 0;
  std::int16_t weight = 400;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 34;  // variable pitch, Swiss family
  std::string faceName = "MS Sans Serif";  // at most 31 characters
  bool operator==(const FontDescription&) const = default;
};

// How directories are treated on extraction.
enum class ExtractMethod : char {
  None = '=',    // subdirectories ignored
  Flat = '>',    // every file in one directory
  Create = '?',  // the tree recreated
};

struct Settings {
  // The switches, in the order of kSwitches.
  bool ignoreRead = false;
  bool ignoreWrite = false;
  bool checkDiskBeforeWrite = true;
  bool truncIma = true;
  bool onlyStdFmt = true;
  bool saveWizard = true;
  bool verify = true;
  bool overwriteExtract = true;
  bool alwaysOnTop = false;
  bool useAdaptFlop = false;
  bool askInjMenu = true;
  bool askInjDrop = true;
  bool askExtrMenu = true;
  bool askExtrDrop = true;
  bool askExtrLaunch = true;
  bool askDelFile = true;
  bool askWhenInjectReplace = true;
  bool dispSplashBegin = true;
  bool dispSplashEnd = true;
  bool showToolBar = true;
  bool showStatusBar = true;
  bool showTitleBar = true;
  bool autoRetry = false;

  std::string language;  // sLanguage as read; saving writes the current language
  std::string defaultViewer;
  FontDescription font;
  ExtractMethod methExtr = ExtractMethod::None;
  std::string pathExtract;
  std::uint8_t floppy = 0;  // 0 = A:, 1 = B:
  char sortDir = 'I';       // 'I' name, 'J' type, 'K' size, 'L' date
  std::optional<std::string> driveA;  // device bound to A:; empty text = no drive
  std::optional<std::string> driveB;
  int codePage = 437;  // of the names inside images
  bool longNames = true;  // new names get long-name entries where they need them
  std::string windowGeometry;  // the main window's place and size, as the window encodes it
  int nbLruItem = 6;   // read only

  // Read only; the user sets them by editing the file.
  bool useCtl3d = true;
  bool tbAlternateLook = false;
  bool tbAlternateBitmap = false;
  bool changeAlwaysDdpt = false;
  bool useDpmi = false;
  bool useIoCtl = true;
  bool useIoCtlReadBoot = false;
  // Copies of the last three that the drive layer may change during the run.
  bool useDpmiWorking = false;
  bool useIoCtlWorking = true;
  bool useIoCtlReadBootWorking = false;

  SoundSettings sounds = DefaultSoundSettings();

  bool operator==(const Settings&) const = default;
};

struct SwitchEntry {
  const char* key;
  bool Settings::*member;
  bool defaultValue;
};

inline constexpr std::array<SwitchEntry, 23> kSwitches = {{
    {"IgnoreRead", &Settings::ignoreRead, false},
    {"IgnoreWrite", &Settings::ignoreWrite, false},
    {"CheckDiskBeforeWrite", &Settings::checkDiskBeforeWrite, true},
    {"TruncIma", &Settings::truncIma, true},
    {"OnlyStdFmt", &Settings::onlyStdFmt, true},
    {"SaveWizard", &Settings::saveWizard, true},
    {"Verify", &Settings::verify, true},
    {"OverwriteExtract", &Settings::overwriteExtract, true},
    {"AlwaysOnTop", &Settings::alwaysOnTop, false},
    {"UseAdaptFlop", &Settings::useAdaptFlop, false},
    {"AskInjMenu", &Settings::askInjMenu, true},
    {"AskInjDrop", &Settings::askInjDrop, true},
    {"AskExtrMenu", &Settings::askExtrMenu, true},
    {"AskExtrDrop", &Settings::askExtrDrop, true},
    {"AskExtrLaunch", &Settings::askExtrLaunch, true},
    {"AskDelFile", &Settings::askDelFile, true},
    {"AskWhenInjectReplace", &Settings::askWhenInjectReplace, true},
    {"DispSplashBegin", &Settings::dispSplashBegin, true},
    {"DispSplashEnd", &Settings::dispSplashEnd, true},
    {"ShowToolBar", &Settings::showToolBar, true},
    {"ShowStatusBar", &Settings::showStatusBar, true},
    {"ShowTitleBar", &Settings::showTitleBar, true},
    {"AutoRetry", &Settings::autoRetry, false},
}};

using LanguageChoice = std::function<void(const std::string& setting)>;
using ExtensionRegistration = std::function<void(const std::string& extension)>;

// Reads every key (a missing file or key gives its default). The language
// choice gets the sLanguage value before anything after it is read.
void LoadSettings(const Profile& profile, Settings& settings, RecentList& recent, const SystemProfile& system,
                  const LanguageChoice& chooseLanguage);
// Registers the IMA, IMG and KVL file types, writes the saved keys with
// sLanguage = currentLanguagePrefix, and flushes the file.
bool SaveSettings(Profile& profile, const Settings& settings, const RecentList& recent,
                  const std::string& currentLanguagePrefix, const ExtensionRegistration& registerExtension);

// What the program did during the current run.
struct RunCounters {
  std::uint32_t startTick = 0;  // SystemProfile::Ticks() when counting began
  std::uint32_t read = 0;       // floppies read
  std::uint32_t written = 0;    // floppies written
  std::uint32_t created = 0;    // images created
};

struct Statistics {
  std::uint32_t minutes = 0;  // since the previous update
  std::uint32_t time = 0;     // totals over all runs
  std::uint32_t read = 0;
  std::uint32_t write = 0;
  std::uint32_t create = 0;
};

// Adds the run's whole minutes and counters to the totals in the file,
// restarts the run counters, and flushes.
Statistics UpdateStatistics(Profile& profile, RunCounters& run, const SystemProfile& system);

}  // namespace kvx
