#include "shell/Languages.h"
#include "shell/SystemProfile.h"
#include "shell/TextIds.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kvx {
namespace {

std::string Module(const std::string& prefix, const std::string& version, const std::string& codes,
                   const std::string& name) {
  return "[strings]\n993=" + prefix + "\n995=" + version + "\n996=1\n997=" + codes + "\n998=" + name +
         "\n999=" + prefix + "\n1040=" + prefix + " cannot read %s\n[dialog " + prefix +
         "AboutBox]\ncaption=" + name + " about\n1=OK\n[menu " + prefix + "KAVORNXMENU]\npopup=&" + name +
         "\n101=&New\nend=\n";
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

class LanguagesTest : public testing::Test {
protected:
  void SetUp() override {
    Write(dir / "KAVORNDE.T16", Module("DEU", "2.00", "DEU|DEA|DES", "Deutsch"));
    Write(dir / "kavornes.t16", Module("ESP", "2.00", "ESP", "Español"));
    Write(dir / "KAVORNOLD.T16", Module("OLD", "2.0", "OLD", "Old"));
    Write(dir / "KAVORNNEW.T16", Module("NEW", "2.00a", "NEW", "New"));
    Write(dir / "KAVORNBAD.T16", "this is not a language file\n");
    Write(dir / "OTHER.T16", Module("OTH", "2.00", "OTH", "Other"));
    languages.BuildLanguageList({dir.path().string()});
  }
  std::vector<std::string> Prefixes() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < languages.Count(); ++i) out.push_back(languages.At(i).prefix);
    return out;
  }
  test::TempDir dir;
  Languages languages;
};

TEST_F(LanguagesTest, ModulesWithTheRightVersionAreListedAfterTheBuiltInOnes) {
  EXPECT_EQ(Prefixes(), (std::vector<std::string>{"ENU", "FRA", "DEU", "ESP"}));
  EXPECT_TRUE(languages.At(0).builtIn);
  EXPECT_EQ(languages.At(1).displayName, "Français");
  EXPECT_EQ(languages.At(1).stringBase, 20000);
  EXPECT_FALSE(languages.At(2).builtIn);
  EXPECT_EQ(languages.At(2).stringBase, 0);
  EXPECT_EQ(languages.At(3).modulePath, (dir.path() / "kavornes.t16").string());
}

TEST_F(LanguagesTest, ChoiceBySettingThenBySystemCode) {
  const struct {
    const char* setting;
    const char* system;
    const char* chosen;
  } cases[] = {
      {"fra", "ENU", "FRA"}, {"FR", "FRA", "FRA"},  {"FR", "ENU", "ENU"},  {"", "FRC", "FRA"},
      {"", "ENG", "ENU"},    {"", "ENGX", "ENU"},   {"", "DES", "DEU"},    {"", "XYZ", "ENU"},
      {"esp", "FRA", "ESP"}, {"OLD", "OLD", "ENU"}, {"", "fra", "FRA"},
  };
  for (const auto& c : cases) {
    languages.ChooseLanguage(c.setting, c.system);
    EXPECT_EQ(languages.prefix(), c.chosen) << c.setting << " / " << c.system;
  }
}

TEST_F(LanguagesTest, TextsMenusAndDialogsComeFromTheCurrentLanguage) {
  languages.ChooseLanguage("", "FRA");
  EXPECT_EQ(languages.LoadText(kTxtErrorReadingFile).find("%s") != std::string::npos, true);
  EXPECT_NE(languages.LoadText(kTxtErrorReadingFile), "Error reading file %s");
  EXPECT_EQ(languages.LocalizedResourceName("PREFBOX"), "FRAPREFBOX");

  languages.ChooseLanguage("DEU", "");
  EXPECT_EQ(languages.LoadText(kTxtErrorReadingFile), "DEU cannot read %s");
  EXPECT_EQ(languages.LoadText(kTxtReadingImageFile), "") << "a text the module lacks";
  ASSERT_NE(languages.Dialog("ABOUTBOX"), nullptr);
  EXPECT_EQ(languages.Dialog("AboutBox")->caption, "Deutsch about");
  ASSERT_NE(languages.Menu("KAVORNXMENU"), nullptr);
  EXPECT_EQ(languages.Menu("KAVORNXMENU")->at(0).items.at(0).command, 101);
  EXPECT_EQ(languages.Dialog("SPLASH"), nullptr);
  const DialogTexts* splash = languages.DialogWithFallback("SPLASH");
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash, Languages::Program().Dialog("ENUSPLASH"));

  languages.ChooseLanguage("ENU", "");
  EXPECT_EQ(languages.LoadText(kTxtErrorReadingFile), "Error reading file %s");
}

TEST_F(LanguagesTest, AModuleThatVanishedLeavesThePreviousLanguage) {
  languages.ChooseLanguage("FRA", "");
  std::filesystem::remove(dir / "KAVORNDE.T16");
  EXPECT_FALSE(languages.SelectLanguage(2));
  EXPECT_EQ(languages.prefix(), "FRA");
  languages.ChooseLanguage("DEU", "DEU");
  EXPECT_EQ(languages.prefix(), "ENU") << "an unreadable module is passed over";
}

TEST_F(LanguagesTest, TwoModulesWithOnePrefixAreBothListedAndTheFirstWins) {
  Write(dir / "KAVORNAA.T16", Module("DEU", "2.00", "DEU", "Erste"));
  languages.BuildLanguageList({dir.path().string(), dir.path().string()});
  EXPECT_EQ(Prefixes(), (std::vector<std::string>{"ENU", "FRA", "DEU", "DEU", "ESP"}))
      << "the same directory twice lists its files once";
  languages.ChooseLanguage("DEU", "");
  EXPECT_EQ(languages.At(languages.Current()).displayName, "Erste");
}

// The built-in languages are listed when first asked for; texts before that
// are English.
TEST(BuiltInLanguages, EnglishIsCurrentAndBothAreListedWithoutABuiltList) {
  Languages texts;
  EXPECT_EQ(texts.LoadText(kTxtErrorReadingFile), "Error reading file %s");
  EXPECT_EQ(texts.stringBase(), kEnglishBase);
  Languages listed;
  ASSERT_EQ(listed.Count(), 2u);
  EXPECT_EQ(listed.prefix(), "ENU");
  EXPECT_EQ(listed.At(1).prefix, "FRA");
  EXPECT_EQ(listed.At(1).codeList, "FRC|FRA");
  EXPECT_TRUE(listed.At(1).builtIn);
  ASSERT_TRUE(listed.SelectLanguage(1));
  EXPECT_NE(listed.LoadText(kTxtErrorReadingFile), "Error reading file %s");
  EXPECT_EQ(listed.LocalizedResourceName("PREFBOX"), "FRAPREFBOX");
  Languages chosen;
  chosen.ChooseLanguage("", "FRC");
  EXPECT_EQ(chosen.prefix(), "FRA");
}

// Every text, menu and dialog of the English catalogue exists in every
// language the program ships.
TEST(LanguageFiles, EveryLanguageHoldsTheWholeCatalogue) {
  const ResourceSource& program = Languages::Program();
  std::vector<int> english;
  for (int n : program.TextNumbers())
    if (n >= kEnglishBase && n < kFrenchBase) english.push_back(n - kEnglishBase);
  ASSERT_GT(english.size(), 140u);

  std::vector<std::pair<std::string, const ResourceSource*>> languages = {{"FRA", &program}};
  std::string error;
  const auto german = ResourceSource::FromFile(KAVORNIX_SOURCE_DIR "/resources/lang/KAVORNDE.T16", &error);
  ASSERT_TRUE(german) << error;
  languages.emplace_back("DEU", &*german);

  for (const auto& [prefix, source] : languages) {
    SCOPED_TRACE(prefix);
    const int base = prefix == "FRA" ? kFrenchBase : 0;
    for (int n : english) {
      EXPECT_TRUE(source->Text(base + n).has_value()) << "text " << n;
      if (source->Text(base + n)) {
        EXPECT_FALSE(source->Text(base + n)->empty()) << "text " << n;
      }
    }
    EXPECT_EQ(source->Text(base + kTxtVersion), std::string(kTextsVersion));
    EXPECT_EQ(source->Text(base + kTxtPrefix), prefix);
    EXPECT_EQ(source->Text(base + kTxtLanguagePrefix), prefix);
    for (const char* menu : {"KAVORNXMENU", "KAVORNXMENULIG"}) {
      EXPECT_NE(source->Menu(prefix + menu), nullptr) << menu;
      ASSERT_NE(program.Menu(std::string("ENU") + menu), nullptr) << menu;
    }
    for (const char* dialog : {"PREFBOX", "CONFIRMBOX", "SOUNDNOTIF", "SPLASH", "AboutBox", "INFOBOX", "LABELBOX",
                               "BOXCHFMT", "BOXSTDCHFMT", "EXTRBOX", "SELECTBOX", "CREATEDIRBOX", "IDD_DDLIST",
                               "DISK", "FILEJAUGETEMP", "YESNOCANCALL", "BATCH"}) {
      const DialogTexts* english = program.Dialog(std::string("ENU") + dialog);
      const DialogTexts* translated = source->Dialog(prefix + dialog);
      ASSERT_NE(english, nullptr) << dialog;
      ASSERT_NE(translated, nullptr) << dialog;
      for (const auto& [key, text] : english->controls)
        EXPECT_FALSE(translated->Control(key).empty()) << dialog << " control " << key;
    }
  }
}

TEST(SystemLanguage, LocaleNamesGiveThreeLetterCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"fr_FR.UTF-8", "FRA"}, {"fr_CA.UTF-8", "FRC"}, {"en_US.UTF-8", "ENU"}, {"en_GB", "ENG"},
      {"de_DE@euro", "DEU"},  {"C", "ENU"},           {"POSIX", "ENU"},       {"", "ENU"},
      {"C.UTF-8", "ENU"},     {"xx_YY", "XX"},        {"pt_BR.UTF-8", "PTB"},
  };
  for (auto [locale, code] : cases) EXPECT_EQ(LanguageCodeForLocale(locale), code) << locale;
}

TEST(SystemLanguage, EnvironmentDecides) {
  test::ScopedEnvironment env;
  env.Unset("LC_ALL");
  env.Unset("LC_MESSAGES");
  env.Set("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(HostSystem().LanguageCode(), "FRA");
  env.Set("LC_MESSAGES", "de_AT.UTF-8");
  EXPECT_EQ(HostSystem().LanguageCode(), "DEA");
  env.Set("LC_ALL", "C");
  EXPECT_EQ(HostSystem().LanguageCode(), "ENU");
}

TEST(SystemLanguage, TemporaryDirectoryHasNoTrailingSlash) {
  test::ScopedEnvironment env;
  env.Set("TMPDIR", "/tmp/");
  EXPECT_EQ(HostSystem().TempDirectory(), "/tmp");
}

}  // namespace
}  // namespace kvx
