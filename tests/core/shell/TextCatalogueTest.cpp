#include "shell/TextCatalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace kvx {
namespace {

TextCatalogue ParseOk(std::string_view content) {
  std::string error;
  std::optional<TextCatalogue> parsed = ParseTextCatalogue(content, &error);
  EXPECT_TRUE(parsed.has_value()) << error;
  return parsed.value_or(TextCatalogue{});
}

TEST(TextCatalogueTest, ReadsStringsSkippingCommentsAndBlankLines) {
  TextCatalogue cat = ParseOk(
      "# header comment\n"
      "\n"
      "   \t\n"
      "[strings]\n"
      "  # indented comment\n"
      "993=ENU\n"
      "1040=Error reading file %s\n"
      " 1041 =Error writing file %s\n");
  ASSERT_EQ(cat.strings.size(), 3u);
  EXPECT_EQ(cat.strings[993], "ENU");
  EXPECT_EQ(cat.strings[1040], "Error reading file %s");
  EXPECT_EQ(cat.strings[1041], "Error writing file %s");
  EXPECT_TRUE(cat.sections.empty());
}

TEST(TextCatalogueTest, TextIsVerbatimAfterTheFirstEqualSign) {
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {"1= leading and trailing  ", " leading and trailing  "},
      {"1=a=b", "a=b"},
      {"1=", ""},
      {"1=# not a comment", "# not a comment"},
      {"1=[not a section]", "[not a section]"},
      {"1=n\xC2\xB0 %lu", "n\xC2\xB0 %lu"},
      {"1=windows line\r", "windows line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TextCatalogue cat = ParseOk(std::string("[strings]\n") + c.line + "\n");
    EXPECT_EQ(cat.strings[1], c.text);
  }
}

TEST(TextCatalogueTest, ResolvesEscapes) {
  const struct {
    const char* escaped;
    const char* text;
  } cases[] = {
      {R"(a\nb)", "a\nb"},
      {R"(a\tb)", "a\tb"},
      {R"(C:\\DOS)", "C:\\DOS"},
      {R"(end\n)", "end\n"},
      {R"(\\n)", "\\n"},          // escaped backslash, then a plain n
      {R"(C:\DOS)", "C:\\DOS"},   // unknown escape stays as written
      {R"(trailing\)", "trailing\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(UnescapeText(c.escaped), c.text);
    TextCatalogue cat = ParseOk(std::string("[strings]\n7=") + c.escaped + "\n");
    EXPECT_EQ(cat.strings[7], c.text);
  }
}

TEST(TextCatalogueTest, KeepsOtherSectionsInOrder) {
  TextCatalogue cat = ParseOk(
      "\xEF\xBB\xBF[strings]\n"
      "1=one\n"
      "[menu KAVORNXMENU]\n"
      "popup=&File\n"
      "item = 101\\tNew\n"
      "popup=&Edit\n"
      "[dialog PREFBOX]\n"
      "[strings]\n"
      "2=two\n"
      "[ menu KAVORNXMENU ]\n"
      "end=\n");
  EXPECT_EQ(cat.strings.size(), 2u);
  EXPECT_EQ(cat.strings[2], "two");
  ASSERT_EQ(cat.sections.size(), 2u);
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(cat.sections["menu KAVORNXMENU"],
            (Entries{{"popup", "&File"}, {"item", " 101\tNew"}, {"popup", "&Edit"}, {"end", ""}}));
  EXPECT_TRUE(cat.sections["dialog PREFBOX"].empty());
}

TEST(TextCatalogueTest, ReportsMalformedLineWithItsNumber) {
  const struct {
    const char* content;
    const char* error;
  } cases[] = {
      {"1=before any section\n", "line 1: entry before any section"},
      {"[strings]\n\n1040 Error\n", "line 3: missing '='"},
      {"[strings]\n=text\n", "line 2: missing key before '='"},
      {"[strings]\nabc=text\n", "line 2: bad text number 'abc'"},
      {"[strings]\n-1=text\n", "line 2: bad text number '-1'"},
      {"[strings]\n65536=text\n", "line 2: bad text number '65536'"},
      {"[strings]\n12 3=text\n", "line 2: bad text number '12 3'"},
      {"[strings]\n1=a\n# c\n1=b\n", "line 4: text 1 already given on line 2"},
      {"[strings\n", "line 1: section header without ']'"},
      {"[ ]\n", "line 1: empty section name"},
      {"[menu M]\nno equal sign\n", "line 2: missing '='"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    std::string error;
    EXPECT_FALSE(ParseTextCatalogue(c.content, &error).has_value());
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(ParseTextCatalogue(c.content, nullptr).has_value());
  }
}

TEST(TextCatalogueTest, AcceptsLimitsAndEmptyInput) {
  TextCatalogue cat = ParseOk("[strings]\n0=zero\n65535=max\n0993=padded");
  EXPECT_EQ(cat.strings[0], "zero");
  EXPECT_EQ(cat.strings[65535], "max");
  EXPECT_EQ(cat.strings[993], "padded");  // last line without a line break
  EXPECT_TRUE(ParseOk("").strings.empty());
}

}  // namespace
}  // namespace kvx
