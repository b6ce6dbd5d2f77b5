#include "shell/ResourceSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kvx {
namespace {

// Two languages whose numbers meet: B's text 50 is number 100, as is A's
// own 100; added later, B's wins.
constexpr std::string_view kA =
    "[strings]\n5=a five\n100=a hundred\n[dialog XDLG]\ncaption=A\n1=OK\n[menu AMENU]\n101=&New\n";
constexpr std::string_view kB = "[strings]\n1=b one\n50=b fifty\n[dialog XDLG]\ncaption=B\n[menu BMENU]\nseparator=\n";
// Strings, then a section the source does not know: Add keeps the strings.
constexpr std::string_view kC = "[strings]\n9=c nine\n[picture LOGO]\nfile=logo.png\n";

// Everything a source answers, in one text.
std::string Answers(const ResourceSource& s) {
  std::string out;
  for (int n : {5, 51, 100, 109, 7}) out += std::to_string(n) + "=" + s.Text(n).value_or("(none)") + ";";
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
  const std::string expected = Answers(now);
  EXPECT_NE(expected.find("100=b fifty;"), std::string::npos) << expected;
  EXPECT_NE(expected.find("109=c nine;"), std::string::npos) << expected;
  EXPECT_NE(expected.find("dialog=B/OK;"), std::string::npos) << expected;

  const std::vector<std::function<void(const ResourceSource&)>> firsts = {
      [](const ResourceSource& s) { s.Text(5); },     [](const ResourceSource& s) { s.Text(100); },
      [](const ResourceSource& s) { s.Text(109); },   [](const ResourceSource& s) { s.Dialog("XDLG"); },
      [](const ResourceSource& s) { s.Menu("BMENU"); }, [](const ResourceSource& s) { s.TextNumbers(); },
  };
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    SCOPED_TRACE(i);
    ResourceSource later;
    later.AddDeferred(kA, 0);
    later.AddDeferred(kB, 50);
    later.AddDeferred(kC, 100);
    firsts[i](later);
    EXPECT_EQ(Answers(later), expected);
  }
}

}  // namespace
}  // namespace kvx
