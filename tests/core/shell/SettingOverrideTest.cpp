#include "shell/SettingOverride.h"

#include "shell/PathUtils.h"
#include "shell/Profile.h"
#include "shell/RecentFiles.h"
#include "shell/Settings.h"
#include "shell/SystemProfile.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kvx {
namespace {

Settings LoadWith(const std::vector<std::string>& assignments) {
  Profile profile("");
  for (const std::string& a : assignments) EXPECT_TRUE(OverrideSetting(profile, a)) << a;
  Settings settings;
  RecentList recent;
  LoadSettings(profile, settings, recent, HostSystem(), {});
  return settings;
}

// Every key offered is one the settings are read from: some value of it
// gives other settings than another.
TEST(SettingOverride, EveryKeyChangesWhatIsRead) {
  std::set<std::string> seen;
  for (const SettingKey& key : OverridableSettings()) {
    EXPECT_TRUE(seen.insert(ToLowerAscii(key.key)).second) << key.key << " twice";
    std::vector<std::string> values;
    switch (key.kind) {
      case SettingKind::Switch: values = {"true", "false"}; break;
      case SettingKind::Number: values = {"0", "1", "5", "74", "850"}; break;
      case SettingKind::Text: values = {"", "F", "sim:x"}; break;
    }
    std::vector<Settings> loaded;
    for (const std::string& v : values) loaded.push_back(LoadWith({std::string(key.key) + "=" + v}));
    bool differs = false;
    for (const Settings& s : loaded) differs = differs || !(s == loaded.front());
    EXPECT_TRUE(differs) << key.key;
  }
  for (const char* key : {"onlystdfmt", "verify", "drivea", "codepage", "changealwaysddpt"})
    EXPECT_TRUE(seen.count(key)) << key;
}

TEST(SettingOverride, SwitchesTakeTheWordsPeopleWrite) {
  const struct {
    const char* assignment;
    bool onlyStdFmt;
  } cases[] = {{"OnlyStdFmt=false", false}, {"onlystdfmt=OFF", false}, {"OnlyStdFmt=no", false},
               {"OnlyStdFmt=0", false},     {"OnlyStdFmt=true", true},  {"ONLYSTDFMT=On", true},
               {"OnlyStdFmt=yes", true},    {"OnlyStdFmt=1", true}};
  // Each is laid over the opposite value.
  for (const auto& c : cases)
    EXPECT_EQ(LoadWith({std::string("OnlyStdFmt=") + (c.onlyStdFmt ? "0" : "1"), c.assignment}).onlyStdFmt, c.onlyStdFmt)
        << c.assignment;
  EXPECT_EQ(LoadWith({"DriveA=sim:disk.kvf"}).driveA, "sim:disk.kvf");
  EXPECT_EQ(LoadWith({"DriveB="}).driveB, "");
  EXPECT_EQ(LoadWith({"CodePage=850"}).codePage, 850);
  EXPECT_EQ(LoadWith({"PathExtract=/a=b"}).pathExtract, "/a=b") << "only the first = splits";
}

TEST(SettingOverride, RefusesWhatNoSettingTakesAndChangesNothing) {
  const struct {
    const char* assignment;
    Cause cause;
    const char* detail;
  } cases[] = {
      {"OnlyStdFormat=false", Cause::NotFound, "there is no setting OnlyStdFormat"},
      {"=1", Cause::NotFound, "there is no setting "},
      {"File1=/x.ima", Cause::NotFound, "there is no setting File1"},
      {"Verify=maybe", Cause::Unsupported, "the setting Verify takes true or false"},
      {"verify", Cause::Unsupported, "the setting Verify takes true or false"},
      {"Verify=", Cause::Unsupported, "the setting Verify takes true or false"},
      {"SortDir=x", Cause::Unsupported, "the setting SortDir takes a number"},
      {"SortDir=7x", Cause::Unsupported, "the setting SortDir takes a number"},
      {"Floppy=-", Cause::Unsupported, "the setting Floppy takes a number"},
  };
  for (const auto& c : cases) {
    Profile profile("");
    const Status s = OverrideSetting(profile, c.assignment);
    EXPECT_EQ(s.cause(), c.cause) << c.assignment;
    EXPECT_EQ(s.detail(), c.detail) << c.assignment;
    for (const SettingKey& key : OverridableSettings()) EXPECT_FALSE(profile.Has(kSettingsSection, key.key)) << c.assignment;
  }
}

}  // namespace
}  // namespace kvx
