#include "shell/NumberFormat.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(NumberFormatTest, FormatThousands) {
  const struct {
    std::uint32_t value;
    char separator;
    const char* expected;
  } cases[] = {
      {0, ' ', "0"},
      {7, ' ', "7"},
      {999, ' ', "999"},
      {1000, ' ', "1 000"},
      {12345, ' ', "12 345"},
      {100000, ' ', "100 000"},
      {1234567, ',', "1,234,567"},
      {4294967295u, '.', "4.294.967.295"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatThousands(c.value, c.separator), c.expected);
  }
  EXPECT_EQ(FormatThousands(1474560), "1 474 560");
}

TEST(NumberFormatTest, FormatSize) {
  const struct {
    std::uint32_t bytes;
    const char* expected;
  } cases[] = {
      {0, "0 KB"},
      {1023, "0 KB"},
      {368640, "360 KB"},
      {737280, "720 KB"},
      {1048575, "1023 KB"},
      {1048576, "1.02 MB"},
      {1228800, "1.20 MB"},
      {1474560, "1.44 MB"},
      {2949120, "2.88 MB"},
      {4294967295u, "4194.30 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FormatSize(c.bytes), c.expected);
  }
}

}  // namespace
}  // namespace kvx
