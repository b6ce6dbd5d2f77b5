#include "shell/IncrementFileName.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx {
namespace {

struct IncrementCase {
  const char* path;
  bool allowAdding;
  const char* expected;
  int result;
};

TEST(IncrementFileNameTest, NextNameOfSeries) {
  const IncrementCase cases[] = {
      {"DISK1.IMA", false, "DISK2.IMA", 1},
      {"DISK9.IMA", false, "DISK10.IMA", 1},
      {"DISK99.IMA", false, "DISK100.IMA", 1},
      {"DISK0009.IMA", false, "DISK0010.IMA", 1},
      // The extension's digits come first.
      {"IMAGE.001", false, "IMAGE.002", 1},
      {"DISK1.001", false, "DISK1.002", 1},
      {"DISK.1.GZ", false, "DISK.2.GZ", 1},
      // The last run of digits, wherever it stands.
      {"A1B.IMA", false, "A2B.IMA", 1},
      {"A1B22C.IMA", false, "A1B23C.IMA", 1},
      // No number: counts as the first of the series.
      {"NAME", true, "NAME2", 1},
      {"NAME", false, "NAME", 0},
      {"NAME.IMA", true, "NAME2.IMA", 1},
      {"NAME.IMA", false, "NAME.IMA", 0},
      {"LONGNAME.IMA", true, "LONGNAM2.IMA", 1},
      {"LONGERNAME.IMA", true, "LONGERN2ME.IMA", 1},
      // Empty file-name part.
      {"dir/", true, "dir/", 0},
      {"", true, "", 0},
      // The directory part stays as it is.
      {"/tmp/d9/FILE.IMA", true, "/tmp/d9/FILE2.IMA", 1},
      {"/tmp/d9/FILE.IMA", false, "/tmp/d9/FILE.IMA", 0},
      {"/tmp/d9/DISK9.IMA", false, "/tmp/d9/DISK10.IMA", 1},
      // Widening: short sections grow, long ones take the character before.
      {"A.99", false, "A.100", 1},
      {"A.B9", false, "A.B10", 1},
      {"DISK9999.IMA", false, "DIS10000.IMA", 1},
      {"ABCDEFG9", false, "ABCDEF10", 1},
      {"X.AB999", false, "X.A1000", 1},
      // ...unless nothing is within reach: the number keeps its width.
      {"IMAGE.999", false, "IMAGE.100", 1},
      {"X.A999", false, "X.A100", 1},
      {"99999999", false, "10000000", 1},
      {"99999999.IMA", false, "10000000.IMA", 1},
      // Numbers beyond 32 bits still count on.
      {"IMG_20240101123456.JPG", false, "IMG_20240101123457.JPG", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.allowAdding ? " (adding)" : ""));
    std::string path = c.path;
    EXPECT_EQ(IncrementFileName(path, false, c.allowAdding), c.result);
    EXPECT_EQ(path, c.expected);
  }
}

TEST(IncrementFileNameTest, CheckExistsFindsNextFreeName) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "DISK2.IMA", {0});
  test::WriteFileBytes(dir / "DISK3.IMA", {0});

  std::string path = dir / "DISK1.IMA";
  EXPECT_EQ(IncrementFileName(path, true, false), 1);
  EXPECT_EQ(path, dir / "DISK2.IMA");
  EXPECT_EQ(IncrementFileName(path, true, false), 1);
  EXPECT_EQ(path, dir / "DISK3.IMA");
  EXPECT_EQ(IncrementFileName(path, true, false), 0);
  EXPECT_EQ(path, dir / "DISK4.IMA");

  // An unnumbered name whose second is taken.
  test::WriteFileBytes(dir / "SET2.IMA", {0});
  path = dir / "SET.IMA";
  EXPECT_EQ(IncrementFileName(path, true, true), 1);
  EXPECT_EQ(path, dir / "SET2.IMA");

  // A directory of the new name is not a file.
  std::filesystem::create_directory(dir / "DIR6");
  path = dir / "DIR5";
  EXPECT_EQ(IncrementFileName(path, true, false), 0);
  EXPECT_EQ(path, dir / "DIR6");

  path = dir / "PLAIN.IMA";
  EXPECT_EQ(IncrementFileName(path, true, false), 0);
  EXPECT_EQ(path, dir / "PLAIN.IMA");
}

}  // namespace
}  // namespace kvx
