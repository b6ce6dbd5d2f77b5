#include "image/DosDateTime.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>

namespace kvx {
namespace {

TEST(DosDateTime, HostFileTimeIsSetInLocalTime) {
  test::TempDir dir;
  const std::string path = dir / "f";
  test::WriteFileBytes(path, {1, 2, 3});
  const std::uint16_t date = (21 << 9) | (3 << 5) | 4;    // 2001-03-04
  const std::uint16_t time = (5 << 11) | (6 << 5) | 4;    // 05:06:08
  ASSERT_TRUE(SetHostFileTime(path, date, time));
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  std::tm t{};
  localtime_r(&st.st_mtime, &t);
  EXPECT_EQ(t.tm_year + 1900, 2001);
  EXPECT_EQ(t.tm_mon + 1, 3);
  EXPECT_EQ(t.tm_mday, 4);
  EXPECT_EQ(t.tm_hour, 5);
  EXPECT_EQ(t.tm_min, 6);
  EXPECT_EQ(t.tm_sec, 8);
  EXPECT_EQ(FormatDosDateTime(date, time), "2001-03-04 05:06:08");
  EXPECT_FALSE(SetHostFileTime(dir / "missing", date, time));
}

TEST(DosDateTime, FieldsAreShownWithFixedWidthsUpToTheirLargestValues) {
  const struct {
    std::uint16_t date, time;
    const char* shown;
  } cases[] = {
      {0x0000, 0x0000, "1980-00-00 00:00:00"},
      {0x0021, 0x0001, "1980-01-01 00:00:02"},
      {0xFFFF, 0xFFFF, "2107-15-31 31:63:62"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDosDateTime(c.date, c.time), c.shown) << c.date << " " << c.time;
}

TEST(DosDateTime, NowPacksTheLocalClock) {
  const std::time_t before = std::time(nullptr);
  const DosDateTime now = CurrentDosDateTime();
  std::tm t{};
  localtime_r(&before, &t);
  EXPECT_EQ(now.date >> 9, t.tm_year + 1900 - 1980);
  EXPECT_EQ((now.date >> 5) & 0x0F, t.tm_mon + 1);
  EXPECT_LE(std::abs((now.time >> 11) * 60 + ((now.time >> 5) & 0x3F) - (t.tm_hour * 60 + t.tm_min)), 1);
}

}  // namespace
}  // namespace kvx
