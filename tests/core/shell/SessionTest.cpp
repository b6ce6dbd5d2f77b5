#include "shell/Languages.h"
#include "shell/Session.h"
#include "shell/SystemProfile.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kvx {
namespace {

class FakeSystem : public SystemProfile {
public:
  std::string LanguageCode() const override { return code; }
  std::uint32_t Ticks() const override { return ticks; }
  std::string TempDirectory() const override { return "/tmp"; }
  std::string code = "ENU";
  std::uint32_t ticks = 1000;
};

class SessionTest : public testing::Test {
protected:
  ~SessionTest() override { CurrentLanguages().ChooseLanguage("ENU", "ENU"); }
  test::TempDir dir;
  FakeSystem system;
};

TEST_F(SessionTest, TheSystemLanguageChoosesWhenTheSettingIsEmpty) {
  system.code = "FRA";
  Session session(dir / "KAVORNIX.INI");
  StartSession(session, system, {});
  EXPECT_EQ(CurrentLanguages().prefix(), "FRA");
  EXPECT_EQ(session.run.startTick, 1000u);

  test::ScopedEnvironment env;
  env.Unset("LC_ALL");
  env.Unset("LC_MESSAGES");
  env.Set("LANG", "fr_FR.UTF-8");
  Session real(dir / "KAVORNIX.INI");
  StartSession(real, HostSystem(), {});
  EXPECT_EQ(CurrentLanguages().prefix(), "FRA");
}

TEST_F(SessionTest, TheSettingWinsAndTheChoiceIsSaved) {
  std::ofstream(dir / "KAVORNIX.INI") << "[Kavornix]\nsLanguage=fra\n";
  Session session(dir / "KAVORNIX.INI");
  StartSession(session, system, {});
  EXPECT_EQ(CurrentLanguages().prefix(), "FRA");
  CurrentLanguages().SelectLanguage(0);
  system.ticks += 3 * 60000 + 59999;
  ASSERT_TRUE(SaveSession(session, system, nullptr));
  Profile written(dir / "KAVORNIX.INI");
  EXPECT_EQ(written.Get(kSettingsSection, "sLanguage", "", 8), "ENU");
  EXPECT_EQ(written.Get(kSettingsSection, "Time", "", 29), "3");
}

}  // namespace
}  // namespace kvx
