#include "shell/SystemProfile.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>


namespace kvx {
namespace {

TEST(SystemProfile, InternationalFormatsFollowTheLocale) {
  test::TempDir locales;
  for (const char* name : {"en_US", "fr_FR", "de_DE"}) {
    const auto r = test::RunCommand("localedef -i " + std::string(name) + " -f UTF-8 " +
                                    test::ShellQuote(locales / (std::string(name) + ".UTF-8")));
    if (r.exitCode != 0) GTEST_SKIP() << "localedef cannot build " << name << ": " << r.err;
  }
  test::ScopedEnvironment env;
  env.Set("LOCPATH", locales.path().string());
  env.Unset("LC_ALL");
  env.Unset("LC_TIME");
  env.Unset("LC_NUMERIC");
  const struct {
    const char* lang;
    const char* shortDate;
    const char* iTime;
    const char* am;
    char thousands;
  } cases[] = {
      {"en_US.UTF-8", "M", "0", "AM", ','},
      {"fr_FR.UTF-8", "d", "1", "", ' '},  // a narrow no-break space shows as a blank
      {"de_DE.UTF-8", "d", "1", "", '.'},
      {"C", "", "", "", ' '},
  };
  for (const auto& c : cases) {
    env.Set("LANG", c.lang);
    const IntlSettings intl = HostSystem().Intl();
    EXPECT_EQ(intl.shortDate, c.shortDate) << c.lang;
    EXPECT_EQ(intl.iTime, c.iTime) << c.lang;
    EXPECT_EQ(intl.s1159, c.am) << c.lang;
    EXPECT_EQ(intl.thousands, c.thousands) << c.lang;
  }
}

}  // namespace
}  // namespace kvx
