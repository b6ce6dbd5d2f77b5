#include "shell/Profile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kvx {
namespace {

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProfileTest, ReadsValues) {
  test::TempDir dir;
  const std::string path = dir / "test.ini";
  WriteText(path,
            "Before=outside\r\n"
            "[Other]\r\n"
            "Key=other\r\n"
            "[ kavornix ]\r\n"
            "  Spaced \t=  \tsome value \t\r\n"
            "Plain=abcdefghij\r\n"
            "Accent=ab\xC3\xA9\r\n"
            "Empty=\r\n"
            "NoEquals\r\n"
            "; Comment=hidden\r\n"
            "Dup=first\r\n"
            "Dup=second\r\n"
            "Last=no newline");
  const Profile profile(path);
  const struct {
    const char* section;
    const char* key;
    std::size_t maxLength;
    bool present;
    const char* expected;
  } cases[] = {
      {"KAVORNIX", "spaced", 100, true, "some value"},
      {"Kavornix", "PLAIN", 100, true, "abcdefghij"},
      {"Kavornix", "Plain", 4, true, "abcd"},
      {"Kavornix", "Plain", 0, true, ""},
      {"Kavornix", "Accent", 3, true, "ab"},  // not half of the two-byte letter
      {"Kavornix", "Accent", 4, true, "ab\xC3\xA9"},
      {"Kavornix", "Empty", 100, true, ""},
      {"Kavornix", "Dup", 100, true, "first"},
      {"Kavornix", "Last", 100, true, "no newline"},
      {"Other", "Key", 100, true, "other"},
      // Not keys of the section: the default, bounded too.
      {"Kavornix", "Key", 100, false, "default"},
      {"Kavornix", "Before", 100, false, "default"},
      {"Kavornix", "NoEquals", 100, false, "default"},
      {"Kavornix", "; Comment", 100, false, "default"},
      {"Missing", "Plain", 100, false, "default"},
      {"Kavornix", "Missing", 3, false, "def"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profile.Get(c.section, c.key, "default", c.maxLength), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(profile.Has(c.section, c.key), c.present) << c.section << "/" << c.key;
  }
}

TEST(ProfileTest, MissingFileIsEmptyAndNotCreatedWithoutChanges) {
  test::TempDir dir;
  const std::string path = dir / "missing.ini";
  Profile profile(path);
  EXPECT_FALSE(profile.Has("Kavornix", "Verify"));
  EXPECT_EQ(profile.Get("Kavornix", "Verify", "T", 29), "T");
  EXPECT_TRUE(profile.Flush());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ProfileTest, SetKeepsTheRestOfTheFile) {
  test::TempDir dir;
  const std::string path = dir / "test.ini";
  WriteText(path,
            "; my settings\n"
            "[Other]\n"
            "Verify=keep\n"
            "\n"
            "[Kavornix]\n"
            "  verify = TRUE  \n"
            "; about the floppy\n"
            "Floppy=0\n"
            "\n"
            "[Last]\n"
            "X=1\n");
  Profile profile(path);
  profile.Set("KAVORNIX", "VERIFY", "FALSE");
  profile.Set("Kavornix", "SortDir", "74");
  profile.Set("Kavornix", "Path", "a\r\nb\nc");
  profile.Set("New", "A", " b ");
  EXPECT_EQ(profile.Get("Kavornix", "Path", "", 100), "abc");
  ASSERT_TRUE(profile.Flush());
  EXPECT_EQ(ReadText(path),
            "; my settings\n"
            "[Other]\n"
            "Verify=keep\n"
            "\n"
            "[Kavornix]\n"
            "verify=FALSE\n"
            "; about the floppy\n"
            "Floppy=0\n"
            "SortDir=74\n"
            "Path=abc\n"
            "\n"
            "[Last]\n"
            "X=1\n"
            "\n"
            "[New]\n"
            "A= b \n");
  EXPECT_EQ(Profile(path).Get("new", "a", "", 100), "b");
}

TEST(ProfileTest, NewFileAndDirectories) {
  test::TempDir dir;
  const std::string path = dir / "config/kavornix/KAVORNIX.INI";
  Profile profile(path);
  profile.Set("Kavornix", "Floppy", "1");
  profile.Set("Kavornix", "SortDir", "73");
  ASSERT_TRUE(profile.Flush());
  EXPECT_EQ(ReadText(path), "[Kavornix]\nFloppy=1\nSortDir=73\n");
}

TEST(ProfileTest, FileUntouchedWhenNothingChanged) {
  test::TempDir dir;
  const std::string path = dir / "test.ini";
  const std::string content = "[Kavornix]\r\nFloppy = 1\r\n";
  WriteText(path, content);
  Profile profile(path);
  profile.Set("Kavornix", "floppy", "1");  // the same value
  ASSERT_TRUE(profile.Flush());
  EXPECT_EQ(ReadText(path), content);
  profile.Set("Kavornix", "Floppy", "0");
  ASSERT_TRUE(profile.Flush());
  EXPECT_EQ(ReadText(path), "[Kavornix]\nFloppy=0\n");
}

TEST(ProfileTest, FlushFailures) {
  test::TempDir dir;
  // The directory cannot be made: a file stands in its place.
  WriteText(dir / "file", "x");
  Profile noDirectory(dir / "file/KAVORNIX.INI");
  noDirectory.Set("Kavornix", "Floppy", "1");
  EXPECT_FALSE(noDirectory.Flush());

  // Something that is not a file is never replaced.
  std::filesystem::create_directory(dir / "KAVORNIX.INI");
  Profile notAFile(dir / "KAVORNIX.INI");
  notAFile.Set("Kavornix", "Floppy", "1");
  EXPECT_FALSE(notAFile.Flush());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "KAVORNIX.INI"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no temporary left
}

// Each change is looked up as the file, written and read again, reads it:
// keys added to a section that occurs twice, to a new section, keys named
// like comments or section headers.
TEST(ProfileTest, LookupsAfterChangesMatchTheFileReadAgain) {
  test::TempDir dir;
  const std::string path = dir / "test.ini";
  WriteText(path, "[A]\nk=1\n\n; note\n[b]\nK=2\n[a]\nx=3\nk=shadowed\n\n[C]\n");
  Profile profile(path);
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } changes[] = {
      {"a", "new", "4"}, {"B", "k", "5"},      {"a", "X", "6"},     {"c", "first", "7"}, {"D", "z", "8"},
      {"A", "new", "9"}, {"a", ";odd", "10"},  {"a", "after", "11"}, {"b", "[s]=1", "12"},
      {"b", "[s]", "13"}, {"s", "q", "14"},    {"d", "y", "15"},
  };
  const char* sections[] = {"A", "a", "B", "C", "D", "s", "[s"};
  const char* keys[] = {"k", "new", "x", "first", "z", ";odd", "after", "[s]", "q", "y"};
  for (const auto& c : changes) {
    profile.Set(c.section, c.key, c.value);
    ASSERT_TRUE(profile.Flush());
    const Profile again(path);
    for (const char* section : sections)
      for (const char* key : keys) {
        EXPECT_EQ(profile.Has(section, key), again.Has(section, key)) << c.key << ": " << section << "/" << key;
        EXPECT_EQ(profile.Get(section, key, "-", 100), again.Get(section, key, "-", 100))
            << c.key << ": " << section << "/" << key;
      }
  }
  EXPECT_EQ(profile.Get("a", "X", "", 100), "6");
  EXPECT_EQ(profile.Get("A", "k", "", 100), "1");
}

TEST(ProfileTest, ValueEncodings) {
  test::TempDir dir;
  const std::string path = dir / "test.ini";
  WriteText(path,
            "[S]\n"
            "Oui=Oui\nTrue=TRUE\nOne=1\nyes=yes\nt=t\n"
            "No=No\nFalse=FALSE\nZero=0\nEmpty=\nSpace=  \n"
            "Num=12abc\nNeg=-5\nPlus=+7\nWord=abc\nSign=-\nBig=4294967295\nOver=4294967296\n");
  const Profile profile(path);
  const struct {
    const char* key;
    bool defaultValue;
    bool expected;
  } bools[] = {
      {"Oui", false, true},   {"True", false, true},  {"One", false, true},   {"yes", false, true},
      {"t", false, true},     {"No", true, false},    {"False", true, false}, {"Zero", true, false},
      {"Empty", true, false}, {"Space", true, false}, {"Absent", true, true},  {"Absent", false, false},
  };
  for (const auto& c : bools) EXPECT_EQ(ReadBool(profile, "S", c.key, c.defaultValue), c.expected) << c.key;

  const struct {
    const char* key;
    std::int32_t expected;
  } ints[] = {
      {"Num", 12}, {"Neg", -5}, {"Plus", 7}, {"Word", 0}, {"Sign", 0}, {"Empty", 0}, {"Absent", 0},
      {"Big", -1}, {"Over", 0},  // wraps around in 32 bits
  };
  for (const auto& c : ints) EXPECT_EQ(ReadInt(profile, "S", c.key), c.expected) << c.key;
  EXPECT_EQ(ReadCounter(profile, "S", "Big"), 4294967295u);

  Profile out(dir / "out.ini");
  WriteBool(out, "S", "A", true);
  WriteBool(out, "S", "B", false);
  WriteInt(out, "S", "C", -13);
  WriteCounter(out, "S", "D", 4000000000u);
  ASSERT_TRUE(out.Flush());
  EXPECT_EQ(ReadText(dir / "out.ini"), "[S]\nA=TRUE\nB=FALSE\nC=-13\nD=4000000000\n");
}

}  // namespace
}  // namespace kvx
