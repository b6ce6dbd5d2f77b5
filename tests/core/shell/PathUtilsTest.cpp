#include "shell/PathUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx {
namespace {

struct SplitCase {
  const char* path;
  std::size_t nameStart;
  const char* directory;
  bool hasExtension;
};

TEST(PathUtilsTest, SplitsDirectoryAndFileName) {
  const SplitCase cases[] = {
      {"/dir/file.txt", 5, "/dir", true},
      {"/dir/sub/file", 9, "/dir/sub", false},
      {"/file", 1, "/", false},
      {"file.img", 0, "", true},
      {"", 0, "", false},
      {"/dir/", 5, "/dir", false},
      {"/", 1, "/", false},
      {"/a.b/file", 5, "/a.b", false},  // a dot in the directory is no extension
      {"rel/dir/.hidden", 8, "rel/dir", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileNamePart(c.path), c.nameStart);
    EXPECT_EQ(DirectoryPart(c.path), c.directory);
    EXPECT_EQ(HasExtension(c.path), c.hasExtension);
  }
}

TEST(PathUtilsTest, JoinPathAddsOneSeparator) {
  EXPECT_EQ(JoinPath("/dir", "file"), "/dir/file");
  EXPECT_EQ(JoinPath("/dir/", "file"), "/dir/file");
  EXPECT_EQ(JoinPath("/", "file"), "/file");
  EXPECT_EQ(JoinPath("", "file"), "file");
  EXPECT_EQ(JoinPath("dir", ""), "dir/");
}

TEST(PathUtilsTest, ShortenPath) {
  const struct {
    const char* path;
    std::size_t max;
    const char* expected;
  } cases[] = {
      {"/short/path", 11, "/short/path"},
      {"/short/path", 40, "/short/path"},
      {"/home/user/images/collection/DISK0001.IMA", 29, "/...s/collection/DISK0001.IMA"},
      {"/abcdefgh", 8, "/...efgh"},
      {"/abcdefgh", 5, "/...h"},
      {"/abcdefgh", 4, "efgh"},
      {"/abcdefgh", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + std::string(" / ") + std::to_string(c.max));
    EXPECT_EQ(ShortenPath(c.path, c.max), c.expected);
  }
}

TEST(PathUtilsTest, TrimRightAndCase) {
  EXPECT_EQ(TrimRight("NAME    "), "NAME");
  EXPECT_EQ(TrimRight("  A B  "), "  A B");
  EXPECT_EQ(TrimRight("    "), "");
  EXPECT_EQ(TrimRight(""), "");
  EXPECT_EQ(TrimRight("tab\t"), "tab\t");

  const std::string mixed = "Ab-Z.z\xC4\xE4@[`{";
  EXPECT_EQ(ToLowerAscii(mixed), "ab-z.z\xC4\xE4@[`{");
  EXPECT_EQ(ToUpperAscii(mixed), "AB-Z.Z\xC4\xE4@[`{");
}

TEST(PathUtilsTest, FileExistsOnlyForReadableFiles) {
  test::TempDir dir;
  const std::string file = dir / "present.bin";
  test::WriteFileBytes(file, {1, 2, 3});
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(dir / "../" + dir.path().filename().string() + "/present.bin"));
  EXPECT_FALSE(FileExists(dir / "missing.bin"));
  EXPECT_FALSE(FileExists(dir.path().string()));
  EXPECT_FALSE(FileExists(""));
}

TEST(PathUtilsTest, EnsureDirectoryCreatesOneLevel) {
  test::TempDir dir;
  const std::string created = dir / "out";
  EXPECT_TRUE(EnsureDirectory(created));
  EXPECT_TRUE(std::filesystem::is_directory(created));
  EXPECT_FALSE(EnsureDirectory(created));        // already there
  EXPECT_FALSE(EnsureDirectory(created + "/"));  // same, with trailing '/'

  EXPECT_TRUE(EnsureDirectory(dir / "slashed/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "slashed"));

  EXPECT_FALSE(EnsureDirectory(dir / "a/b"));  // one level only
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));

  const std::string file = dir / "plain";
  test::WriteFileBytes(file, {0});
  EXPECT_FALSE(EnsureDirectory(file));
  EXPECT_FALSE(EnsureDirectory(""));
  EXPECT_FALSE(EnsureDirectory("/"));
}

}  // namespace
}  // namespace kvx
