#include "shell/ResourceSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kvx {
namespace {

// Two languages whose numbers meet: B's text 50 is number 100, as is A's
// own 100; added later, B's wins.
constexpr std::string_view kA =
    "[strings]\n5=a\\tfive\n100=a hundred\n[dialog XDLG]\ncaption=A\n1=OK\n[menu AMENU]\n101=&New\n";
constexpr std::string_view kB = "[strings]\n1=b one\n50=b fifty\n[dialog XDLG]\ncaption=B\n[menu BMENU]\nseparator=\n";
// Strings, then a section the source does not know: Add keeps the strings.
constexpr std::string_view kC = "[strings]\n9=c nine\n[picture LOGO]\nfile=logo.png\n";
// A number given twice: nothing of it is taken.
constexpr std::string_view kD = "[strings]\n3=d three\n3=d again\n";

// Everything a source answers, in one text.
std::string Answers(const ResourceSource& s) {
  std::string out;
  for (int n : {5, 51, 100, 109, 7, 203}) out += std::to_string(n) + "=" + s.Text(n).value_or("(none)") + ";";
  const DialogTexts* dialog = s.Dialog("xdlg");
  out += "dialog=" + (dialog ? dialog->caption + "/" + dialog->Control(1) : "(none)") + ";";
  out += std::string("menus=") + (s.Menu("amenu") ? "A" : "") + (s.Menu("bmenu") ? "B" : "") + ";";
  for (int n : s.TextNumbers()) out += std::to_string(n) + ",";
  for (const std::string& name : s.MenuNames()) out += name + ",";
  for (const std::string& name : s.DialogNames()) out += name + ",";
  return out;
}

TEST(ResourceSource, DeferredContentAnswersAsContentReadAtOnceWhateverIsAskedFirst) {
  ResourceSource now;
  EXPECT_TRUE(now.Add(kA, 0, nullptr));
  EXPECT_TRUE(now.Add(kB, 50, nullptr));
  EXPECT_FALSE(now.Add(kC, 100, nullptr));
  EXPECT_FALSE(now.Add(kD, 200, nullptr));
  const std::string expected = Answers(now);
  EXPECT_NE(expected.find("5=a\tfive;"), std::string::npos) << expected;
  EXPECT_NE(expected.find("203=(none);"), std::string::npos) << expected;
  EXPECT_NE(expected.find("100=b fifty;"), std::string::npos) << expected;
  EXPECT_NE(expected.find("109=c nine;"), std::string::npos) << expected;
  EXPECT_NE(expected.find("dialog=B/OK;"), std::string::npos) << expected;

  const std::vector<std::function<void(const ResourceSource&)>> firsts = {
      [](const ResourceSource& s) { s.Text(5); },     [](const ResourceSource& s) { s.Text(100); },
      [](const ResourceSource& s) { s.Text(109); },   [](const ResourceSource& s) { s.Text(203); },
      [](const ResourceSource& s) { s.Dialog("XDLG"); },
      [](const ResourceSource& s) { s.Menu("BMENU"); }, [](const ResourceSource& s) { s.TextNumbers(); },
  };
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    SCOPED_TRACE(i);
    ResourceSource later;
    later.AddDeferred(kA, 0);
    later.AddDeferred(kB, 50);
    later.AddDeferred(kC, 100);
    later.AddDeferred(kD, 200);
    firsts[i](later);
    EXPECT_EQ(Answers(later), expected);
  }
}

// The program's own texts, which parse: the first text is found where it
// lies, and every answer after it is the same as from content read at once.
TEST(ResourceSource, ProgramTextsAnswerAsContentReadAtOnce) {
  ResourceSource now;
  ASSERT_TRUE(now.Add(kA, 0, nullptr));
  ASSERT_TRUE(now.Add(kB, 50, nullptr));
  const std::string expected = Answers(now);
  for (int first : {5, 51, 100, 7, 203}) {
    SCOPED_TRACE(first);
    ResourceSource program;
    program.AddProgramTexts(kA, 0);
    program.AddProgramTexts(kB, 50);
    EXPECT_EQ(program.Text(first), now.Text(first));
    EXPECT_EQ(Answers(program), expected);
  }
}

// A menu of popups `depth` deep, each holding the next.
std::string NestedMenu(std::size_t depth) {
  std::string text = "[menu KAVORNXMENU]\n";
  for (std::size_t i = 0; i < depth; ++i) text += "popup=&Level\n";
  text += "101=&Item\n";
  for (std::size_t i = 0; i < depth; ++i) text += "end=\n";
  return text;
}

std::size_t Depth(const std::vector<MenuItem>& items) {
  std::size_t deepest = 0;
  for (const MenuItem& item : items) deepest = std::max(deepest, 1 + Depth(item.items));
  return deepest;
}

TEST(ResourceSourceTest, MenuEntries) {
  const struct {
    const char* text;
    bool accepted;
    const char* error;
  } cases[] = {
      {"[menu M]\npopup=&File\n101=&New\nseparator=\ntitle=Files\nend=\n102=&Quit\n", true, ""},
      {"[menu M]\nend=\n", false, "[menu M]: end= without popup="},
      {"[menu M]\npopup=&File\n", false, "[menu M]: popup= without end="},
      {"[menu M]\nitem=x\n", false, "[menu M]: unknown menu entry item"},
      {"[menu M]\n123456=x\n", false, "[menu M]: unknown menu entry 123456"},
  };
  for (const auto& c : cases) {
    ResourceSource source;
    std::string error;
    EXPECT_EQ(source.Add(c.text, 0, &error), c.accepted) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// A language module nesting popups by the hundred thousand overflowed the
// stack when its menu was destroyed; such menus are refused.
TEST(ResourceSourceTest, MenusNestedTooDeepAreRefused) {
  ResourceSource deepest;
  ASSERT_TRUE(deepest.Add(NestedMenu(kMaxMenuDepth), 0, nullptr));
  ASSERT_NE(deepest.Menu("KAVORNXMENU"), nullptr);
  EXPECT_EQ(Depth(*deepest.Menu("KAVORNXMENU")), kMaxMenuDepth + 1);  // the item inside the last popup

  for (std::size_t depth : {kMaxMenuDepth + 1, std::size_t{200000}}) {
    ResourceSource source;
    std::string error;
    EXPECT_FALSE(source.Add(NestedMenu(depth), 0, &error)) << depth;
    EXPECT_EQ(error, "[menu KAVORNXMENU]: popup= nested more than 16 deep") << depth;
    EXPECT_EQ(source.Menu("KAVORNXMENU"), nullptr);
  }
}

}  // namespace
}  // namespace kvx
