#include "shell/ResourceSource.h"

#include <gtest/gtest.h>

#include <string>

namespace kvx {
namespace {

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
