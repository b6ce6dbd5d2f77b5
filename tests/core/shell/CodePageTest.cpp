#include "shell/CodePage.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(CodePageTest, SupportedPages) {
  EXPECT_TRUE(IsSupportedCodePage(437));
  EXPECT_TRUE(IsSupportedCodePage(850));
  EXPECT_FALSE(IsSupportedCodePage(1252));
  EXPECT_FALSE(IsSupportedCodePage(0));
}

TEST(CodePageTest, EveryByteRoundTrips) {
  for (int page : {437, 850}) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = OemToUtf8(all, page);
    for (int b = 0x80; b < 0x100; ++b) {
      SCOPED_TRACE("page " + std::to_string(page) + " byte " + std::to_string(b));
      const std::string one = OemToUtf8(std::string(1, static_cast<char>(b)), page);
      EXPECT_GE(one.size(), 2u);  // never plain ASCII
      EXPECT_EQ(Utf8ToOem(one, page), std::string(1, static_cast<char>(b)));
    }
    EXPECT_EQ(Utf8ToOem(utf8, page), all);
    EXPECT_EQ(utf8.substr(0, 128), all.substr(0, 128));
  }
}

TEST(CodePageTest, KnownCharacters) {
  const struct {
    int page;
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {437, 0x82, "é"}, {437, 0x9A, "Ü"}, {437, 0xE1, "ß"},  {437, 0xDB, "█"},
      {437, 0x9E, "₧"}, {850, 0xB5, "Á"}, {850, 0xD0, "ð"}, {850, 0x9B, "ø"},
      {850, 0xD5, "ı"}, {850, 0xF2, "‗"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::string oem(1, static_cast<char>(c.byte));
    EXPECT_EQ(OemToUtf8(oem, c.page), c.utf8);
    EXPECT_EQ(Utf8ToOem(c.utf8, c.page), oem);
  }
  EXPECT_EQ(OemToUtf8("CAF\x90.TXT"), "CAFÉ.TXT");
  EXPECT_EQ(Utf8ToOem("CAFÉ.TXT"), "CAF\x90.TXT");
}

TEST(CodePageTest, UnsupportedPageActsAs437) {
  EXPECT_EQ(OemToUtf8("\x9B", 1252), OemToUtf8("\x9B", 437));
  EXPECT_EQ(Utf8ToOem("¢", 1252), "\x9B");
}

TEST(CodePageTest, UnmappableAndInvalidBecomeReplacement) {
  const struct {
    int page;
    std::string utf8;
    std::string expected;
  } cases[] = {
      {437, "A€B", "A_B"},
      {850, "€", "_"},
      {437, "ø", "_"},       // in 850 only
      {850, "₧", "_"},       // in 437 only
      {437, "漢字", "__"},    // one per character
      {437, "😀.TXT", "_.TXT"},
      {437, "A\xFF" "B", "A_B"},             // no such lead byte
      {437, "A\x80" "B", "A_B"},             // stray continuation
      {437, "A\xC3", "A_"},                  // cut short at the end
      {437, "\xE2\x82" "B", "_B"},           // cut short before ASCII
      {437, "\xC0\xAE", "__"},               // overlong '.'
      {437, "\xED\xA0\x80", "___"},          // surrogate
      {437, "\xF4\x90\x80\x80", "____"},     // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToOem(c.utf8, c.page), c.expected);
  }
  EXPECT_EQ(Utf8ToOem("A€", 437, '?'), "A?");
}

}  // namespace
}  // namespace kvx
