#include "shell/Profile.h"
#include "shell/RecentFiles.h"
#include "shell/Settings.h"
#include "shell/SettingsLocation.h"
#include "shell/SystemProfile.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace kvx {
namespace {

class FakeSystem : public SystemProfile {
public:
  std::uint32_t Ticks() const override { return ticks; }
  std::string TempDirectory() const override { return "/var/tmp/"; }
  std::uint32_t ticks = 0;
};

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SettingsTest : public ::testing::Test {
protected:
  std::string path() const { return dir / "KAVORNIX.INI"; }

  // Loads the settings from a file holding the section and the given lines.
  void LoadLines(const std::string& lines) {
    WriteText(path(), "[Kavornix]\n" + lines);
    Load();
  }
  void Load() {
    settings = Settings{};
    recent = RecentList{};
    const Profile profile(path());
    LoadSettings(profile, settings, recent, system, [this](const std::string& l) { chosenLanguage = l; });
  }
  bool Save() {
    Profile profile(path());
    return SaveSettings(profile, settings, recent, "ENU", nullptr);
  }
  std::string Saved(const std::string& key) {
    const Profile profile(path());
    return profile.Has("Kavornix", key) ? profile.Get("Kavornix", key, "", 4095) : "<absent>";
  }

  test::TempDir dir;
  FakeSystem system;
  Settings settings;
  RecentList recent;
  std::string chosenLanguage = "<not called>";
};

const char* const kDefaultFile =
    "[Kavornix]\n"
    "sLanguage=FRA\n"
    "IgnoreRead=FALSE\n"
    "IgnoreWrite=FALSE\n"
    "CheckDiskBeforeWrite=TRUE\n"
    "TruncIma=TRUE\n"
    "OnlyStdFmt=TRUE\n"
    "SaveWizard=TRUE\n"
    "Verify=TRUE\n"
    "OverwriteExtract=TRUE\n"
    "AlwaysOnTop=FALSE\n"
    "UseAdaptFlop=FALSE\n"
    "AskInjMenu=TRUE\n"
    "AskInjDrop=TRUE\n"
    "AskExtrMenu=TRUE\n"
    "AskExtrDrop=TRUE\n"
    "AskExtrLaunch=TRUE\n"
    "AskDelFile=TRUE\n"
    "AskWhenInjectReplace=TRUE\n"
    "DispSplashBegin=TRUE\n"
    "DispSplashEnd=TRUE\n"
    "ShowToolBar=TRUE\n"
    "ShowStatusBar=TRUE\n"
    "ShowTitleBar=TRUE\n"
    "AutoRetry=FALSE\n"
    "DefaultViewer=\n"
    "Font=MS Sans Serif\n"
    "HeightFont=-13\n"
    "ItalicFont=0\n"
    "WeightFont=0\n"
    "MethExtr=NONE\n"
    "PathExtract=/var/tmp\n"
    "Floppy=0\n"
    "SortDir=73\n"
    "CodePage=437\nLongNames=TRUE\n"
    "File1=\nFile2=\nFile3=\nFile4=\nFile5=\nFile6=\nFile7=\nFile8=\nFile9=\n"
    "ReadFlopTypeOfSound=NoSound\n"
    "ReadFlopSoundFile=\n"
    "EndReadFlopTypeOfSound=Beep\n"
    "EndReadFlopSoundFile=\n"
    "EndReadFlopMessage=FALSE\n"
    "WriteFlopTypeOfSound=NoSound\n"
    "WriteFlopSoundFile=\n"
    "EndWriteFlopTypeOfSound=Beep\n"
    "EndWriteFlopSoundFile=\n"
    "EndWriteFlopMessage=FALSE\n"
    "EndBatchTypeOfSound=Beep\n"
    "EndBatchSoundFile=\n"
    "EndBatchMessage=FALSE\n";

TEST_F(SettingsTest, MissingFileGivesEveryDefault) {
  // Every value the load must replace starts out wrong.
  for (const SwitchEntry& entry : kSwitches) settings.*entry.member = !entry.defaultValue;
  settings.useCtl3d = settings.tbAlternateLook = settings.changeAlwaysDdpt = settings.useDpmiWorking = true;
  settings.useIoCtl = settings.useIoCtlWorking = false;
  settings.sortDir = 'L';
  settings.codePage = 850;
  settings.driveA = "/dev/fd0";
  settings.sounds[0].type = SoundEventSettings::PlayFile;
  settings.sounds[1].showMessage = true;
  Profile profile(path());
  LoadSettings(profile, settings, recent, system, [this](const std::string& l) { chosenLanguage = l; });

  EXPECT_EQ(chosenLanguage, "");
  for (const SwitchEntry& entry : kSwitches) EXPECT_EQ(settings.*entry.member, entry.defaultValue) << entry.key;
  EXPECT_TRUE(settings.useCtl3d);
  EXPECT_FALSE(settings.tbAlternateLook);
  EXPECT_FALSE(settings.tbAlternateBitmap);
  EXPECT_FALSE(settings.changeAlwaysDdpt);
  EXPECT_FALSE(settings.useDpmi);
  EXPECT_FALSE(settings.useDpmiWorking);
  EXPECT_TRUE(settings.useIoCtl);
  EXPECT_TRUE(settings.useIoCtlWorking);
  EXPECT_FALSE(settings.useIoCtlReadBoot);
  EXPECT_FALSE(settings.useIoCtlReadBootWorking);
  EXPECT_EQ(settings.sortDir, 'I');
  EXPECT_EQ(settings.methExtr, ExtractMethod::None);
  EXPECT_EQ(settings.pathExtract, "/var/tmp");
  EXPECT_FALSE(settings.driveA.has_value());
  EXPECT_FALSE(settings.driveB.has_value());
  EXPECT_EQ(settings.codePage, 437);
  EXPECT_EQ(settings.sounds, DefaultSoundSettings());
  EXPECT_EQ(settings.sounds[1].type, SoundEventSettings::Beep);
  EXPECT_EQ(settings.sounds[2].type, SoundEventSettings::None);
  EXPECT_EQ(recent.count(), 0);
  EXPECT_EQ(recent.shown(), 6);

  // The saved keys, in their order and encodings.
  std::vector<std::string> registered;
  ASSERT_TRUE(SaveSettings(profile, settings, recent, "FRA",
                           [&](const std::string& extension) { registered.push_back(extension); }));
  EXPECT_EQ(registered, (std::vector<std::string>{"IMA", "IMG", "KVL"}));
  EXPECT_EQ(ReadText(path()), kDefaultFile);
}

TEST_F(SettingsTest, BooleanValues) {
  LoadLines("IgnoreRead=Oui\nVerify=\nAutoRetry=1\nShowToolBar=No\nUSECTL3D=FALSE\nUseDpmi=yes\nUseIoCtl=0\n");
  EXPECT_TRUE(settings.ignoreRead);
  EXPECT_FALSE(settings.verify);  // present but empty, although its default is true
  EXPECT_TRUE(settings.autoRetry);
  EXPECT_FALSE(settings.showToolBar);
  EXPECT_FALSE(settings.useCtl3d);
  EXPECT_TRUE(settings.useDpmiWorking);
  EXPECT_FALSE(settings.useIoCtlWorking);
}

TEST_F(SettingsTest, SortDirOutsideItsRangeGivesName) {
  const struct {
    const char* value;
    char expected;
  } cases[] = {{"73", 'I'}, {"74", 'J'}, {"76", 'L'}, {"77", 'I'}, {"72", 'I'}, {"K", 'I'}, {"", 'I'}};
  for (const auto& c : cases) {
    LoadLines(std::string("SortDir=") + c.value + "\n");
    EXPECT_EQ(settings.sortDir, c.expected) << c.value;
  }
}

TEST_F(SettingsTest, NbLruItemOutsideItsRangeGivesSix) {
  const struct {
    const char* value;
    int expected;
  } cases[] = {{"3", 6}, {"4", 4}, {"9", 9}, {"12", 6}, {"x", 6}};
  for (const auto& c : cases) {
    LoadLines(std::string("NbLruItem=") + c.value + "\n");
    EXPECT_EQ(settings.nbLruItem, c.expected) << c.value;
    EXPECT_EQ(recent.shown(), c.expected) << c.value;
  }
}

TEST_F(SettingsTest, IntegerKeys) {
  LoadLines("Floppy=257\nHeightFont=0\nItalicFont=257\nFont=Arial\n");
  EXPECT_EQ(settings.floppy, 1);  // low 8 bits
  EXPECT_EQ(settings.font.height, -13);
  EXPECT_EQ(settings.font.italic, 1);
  EXPECT_EQ(settings.font.weight, 0);  // absent
  EXPECT_EQ(settings.font.faceName, "Arial");
  EXPECT_EQ(settings.font.pitchAndFamily, 34);

  LoadLines("HeightFont=-16\nWeightFont=700\nFont=A very long face name beyond the limit\n");
  EXPECT_EQ(settings.font.height, -16);
  EXPECT_EQ(settings.font.weight, 700);
  EXPECT_EQ(settings.font.faceName, "A very long face name beyond th");
}

TEST_F(SettingsTest, ExtractMethod) {
  const struct {
    const char* value;
    ExtractMethod method;
    const char* saved;
  } cases[] = {
      {"flat", ExtractMethod::Flat, "FLAT"},
      {"Copy", ExtractMethod::Create, "CREATE"},
      {"x", ExtractMethod::None, "NONE"},
      {"CREATE", ExtractMethod::Create, "CREATE"},
  };
  for (const auto& c : cases) {
    LoadLines(std::string("MethExtr=") + c.value + "\n");
    EXPECT_EQ(settings.methExtr, c.method) << c.value;
    ASSERT_TRUE(Save());
    EXPECT_EQ(Saved("MethExtr"), c.saved);
  }
}

TEST_F(SettingsTest, SoundKeys) {
  LoadLines(
      "ReadFlopTypeOfSound=beep\n"
      "ReadFlopMessage=TRUE\n"
      "EndReadFlopTypeOfSound=Whistle\n"
      "EndReadFlopSoundFile=/usr/share/sounds/done.wav\n"
      "EndReadFlopMessage=Yes\n"
      "WriteFlopTypeOfSound=playfile\n"
      "EndWriteFlopTypeOfSound=nosound\n"
      "EndBatchTypeOfSound=\n");
  const SoundSettings& s = settings.sounds;
  EXPECT_EQ(s[0].type, SoundEventSettings::Beep);
  EXPECT_FALSE(s[0].showMessage);  // ReadFlop has no message
  EXPECT_EQ(s[1].type, SoundEventSettings::PlayFile);
  EXPECT_EQ(s[1].file, "/usr/share/sounds/done.wav");
  EXPECT_TRUE(s[1].showMessage);
  EXPECT_EQ(s[2].type, SoundEventSettings::PlayFile);
  EXPECT_EQ(s[3].type, SoundEventSettings::None);
  EXPECT_EQ(s[4].type, SoundEventSettings::PlayFile);

  ASSERT_TRUE(Save());
  EXPECT_EQ(Saved("ReadFlopTypeOfSound"), "Beep");
  EXPECT_EQ(Saved("EndReadFlopTypeOfSound"), "PlayFile");
  EXPECT_EQ(Saved("EndWriteFlopTypeOfSound"), "NoSound");
  EXPECT_EQ(Saved("EndReadFlopMessage"), "TRUE");
  EXPECT_EQ(Saved("ReadFlopMessage"), "TRUE");  // left as the user wrote it
  EXPECT_EQ(Saved("WriteFlopMessage"), "<absent>");
}

TEST_F(SettingsTest, RecentFilesStopAtTheFirstGap) {
  LoadLines("File1=/img/One.ima\nFile2=\nFile3=/img/three.ima\n");
  ASSERT_EQ(recent.count(), 1);
  ASSERT_TRUE(Save());
  EXPECT_EQ(Saved("File1"), "/img/One.ima");
  for (const char* key : {"File2", "File3", "File9"}) EXPECT_EQ(Saved(key), "") << key;
  Load();
  EXPECT_EQ(recent.count(), 1);
}

TEST_F(SettingsTest, AllNineRecentFilesSavedWhateverIsShown) {
  std::string lines = "NbLruItem=4\n";
  for (int n = 1; n <= 9; ++n) lines += "File" + std::to_string(n) + "=/img/" + std::to_string(n) + ".ima\n";
  LoadLines(lines);
  EXPECT_EQ(recent.count(), 9);
  EXPECT_EQ(recent.RecentMenuItems().size(), 5u);  // four entries and the separator
  ASSERT_TRUE(Save());
  EXPECT_EQ(Saved("File9"), "/img/9.ima");
  EXPECT_EQ(Saved("NbLruItem"), "4");
}

TEST_F(SettingsTest, LongHostPathsAreKept) {
  const std::string longPath = "/home/user/" + std::string(300, 'd') + "/Disk.ima";
  LoadLines("PathExtract=" + longPath + "\nFile1=" + longPath + "\nDefaultViewer=" + std::string(300, 'v') + "\n");
  EXPECT_EQ(settings.pathExtract, longPath);
  std::string entry;
  ASSERT_TRUE(recent.RecentGet(0, entry));
  EXPECT_EQ(entry, longPath);
  EXPECT_EQ(settings.defaultViewer.size(), 254u);
}

TEST_F(SettingsTest, LanguageIsChosenFromTheSetting) {
  LoadLines("sLanguage=FRA\n");
  EXPECT_EQ(chosenLanguage, "FRA");
  EXPECT_EQ(settings.language, "FRA");
  LoadLines("sLanguage=ABCDEFGHIJ\n");
  EXPECT_EQ(chosenLanguage, "ABCDEFGH");
}

TEST_F(SettingsTest, CodePage) {
  const struct {
    const char* line;
    int expected;
  } cases[] = {{"", 437}, {"CodePage=850\n", 850}, {"CodePage=437\n", 437},
               {"CodePage=1252\n", 437}, {"CodePage=abc\n", 437}, {"CodePage=\n", 437}};
  for (const auto& c : cases) {
    LoadLines(c.line);
    EXPECT_EQ(settings.codePage, c.expected) << c.line;
    ASSERT_TRUE(Save());
    EXPECT_EQ(Saved("CodePage"), std::to_string(c.expected)) << c.line;
  }
}

TEST_F(SettingsTest, DriveBindings) {
  LoadLines("");
  ASSERT_TRUE(Save());
  EXPECT_EQ(Saved("DriveA"), "<absent>");
  EXPECT_EQ(Saved("DriveB"), "<absent>");

  LoadLines("DriveA=\nDriveB=sim:/home/user/b.vfd\n");
  EXPECT_EQ(settings.driveA, std::optional<std::string>(""));  // no drive
  EXPECT_EQ(settings.driveB, std::optional<std::string>("sim:/home/user/b.vfd"));

  settings.driveA = "/dev/fd0";
  std::remove(path().c_str());
  ASSERT_TRUE(Save());
  const std::string text = ReadText(path());
  EXPECT_NE(text.find("SortDir=73\nDriveA=/dev/fd0\nDriveB=sim:/home/user/b.vfd\nCodePage=437\n"), std::string::npos)
      << text;
  Load();
  EXPECT_EQ(settings.driveA, std::optional<std::string>("/dev/fd0"));
}

TEST_F(SettingsTest, WindowGeometryIsWrittenOnceKnown) {
  LoadLines("");
  EXPECT_EQ(settings.windowGeometry, "");
  ASSERT_TRUE(Save());
  EXPECT_EQ(Saved("WindowGeometry"), "<absent>");
  settings.windowGeometry = "AdnQywADAAAAAAAAAAAAAA==";
  ASSERT_TRUE(Save());
  Load();
  EXPECT_EQ(settings.windowGeometry, "AdnQywADAAAAAAAAAAAAAA==");
}

TEST_F(SettingsTest, SaveThenLoadGivesTheSameRecord) {
  Settings changed;
  for (const SwitchEntry& entry : kSwitches) changed.*entry.member = !entry.defaultValue;
  changed.defaultViewer = "gedit --new-window";
  changed.font = FontDescription{};
  changed.font.height = -20;
  changed.font.italic = 1;
  changed.font.weight = 700;
  changed.font.faceName = "DejaVu Sans";
  changed.methExtr = ExtractMethod::Create;
  changed.pathExtract = "/home/user/Extracted Files";
  changed.floppy = 1;
  changed.sortDir = 'K';
  changed.driveA = "/dev/fd0";
  changed.driveB = "";
  changed.codePage = 850;
  changed.windowGeometry = "AdnQywADAAAAAAAAAAAAAA==";
  changed.sounds[0] = {SoundEventSettings::PlayFile, false, "/snd/loop.wav"};
  changed.sounds[4] = {SoundEventSettings::None, true, ""};
  RecentList changedRecent;
  changedRecent.RecentAdd("/img/b.IMA");
  changedRecent.RecentAdd("/img/a.ima");
  {
    Profile profile(path());
    ASSERT_TRUE(SaveSettings(profile, changed, changedRecent, "ENU", nullptr));
  }
  Load();
  changed.language = "ENU";
  EXPECT_EQ(settings, changed);
  std::string entry;
  ASSERT_TRUE(recent.RecentGet(1, entry));
  EXPECT_EQ(entry, "/img/b.IMA");
}

TEST_F(SettingsTest, SaveLeavesReadOnlyKeysAndOtherLinesAlone) {
  const std::string userLines =
      "; edited by hand\n"
      "USECTL3D=no\n"
      "TBAlternateLook=1\n"
      "UseIoCtl=0\n"
      "NbLruItem=4\n"
      "Time=5\n";
  LoadLines(userLines);
  settings.useIoCtlWorking = true;  // changed during the run
  ASSERT_TRUE(Save());
  EXPECT_EQ(ReadText(path()).rfind("[Kavornix]\n" + userLines + "sLanguage=ENU\n", 0), 0u);
}

TEST_F(SettingsTest, SaveReportsAFailedWrite) {
  WriteText(dir / "file", "");
  Profile profile(dir / "file/KAVORNIX.INI");
  EXPECT_FALSE(SaveSettings(profile, settings, recent, "ENU", nullptr));
}

TEST_F(SettingsTest, Statistics) {
  WriteText(path(), "[Kavornix]\nTime=4000000000\nRead=2\nWrite=3\nCreate=oops\n");
  Profile profile(path());
  RunCounters run{0xFFFF0000u, 1, 2, 3};
  system.ticks = 0xFFFF0000u + 150000u;  // past the 2^32 wrap
  const Statistics first = UpdateStatistics(profile, run, system);
  EXPECT_EQ(first.minutes, 2u);
  EXPECT_EQ(first.time, 4000000002u);
  EXPECT_EQ(first.read, 3u);
  EXPECT_EQ(first.write, 5u);
  EXPECT_EQ(first.create, 3u);
  EXPECT_EQ(run.startTick, system.ticks);
  EXPECT_EQ(run.read + run.written + run.created, 0u);
  EXPECT_EQ(ReadText(path()), "[Kavornix]\nTime=4000000002\nRead=3\nWrite=5\nCreate=3\n");

  // Within the same minute: nothing more; the half minute dropped earlier is not made up.
  system.ticks += 50000u;
  run.read = 1;
  const Statistics second = UpdateStatistics(profile, run, system);
  EXPECT_EQ(second.minutes, 0u);
  EXPECT_EQ(second.time, 4000000002u);
  EXPECT_EQ(second.read, 4u);
  EXPECT_EQ(Profile(path()).Get("Kavornix", "Read", "", 29), "4");
}

TEST(SettingsLocationTest, PathChoice) {
  test::ScopedEnvironment env;
  env.Set("HOME", "/home/someone");
  env.Unset("KAVORNIX_SETTINGS");
  env.Unset("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsPath(""), "/home/someone/.config/kavornix/KAVORNIX.INI");
  env.Set("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_EQ(SettingsPath(""), "/home/someone/.config/kavornix/KAVORNIX.INI");
  env.Set("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(SettingsPath(""), "/cfg/kavornix/KAVORNIX.INI");
  env.Set("KAVORNIX_SETTINGS", "");
  EXPECT_EQ(SettingsPath(""), "/cfg/kavornix/KAVORNIX.INI");
  env.Set("KAVORNIX_SETTINGS", "/etc/kvx.ini");
  EXPECT_EQ(SettingsPath(""), "/etc/kvx.ini");
  EXPECT_EQ(SettingsPath("mine.ini"), "mine.ini");
}

}  // namespace
}  // namespace kvx
