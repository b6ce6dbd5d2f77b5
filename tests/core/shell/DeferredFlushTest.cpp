#include "shell/DeferredFlush.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace kvx {
namespace {

namespace fs = std::filesystem;

TEST(DeferredFlush, FlushesFilesInSeveralDirectoriesAndForgetsThem) {
  test::TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  test::WriteFileBytes(dir / "a/one.ima", std::vector<std::uint8_t>(70000, 1));
  test::WriteFileBytes(dir / "b/two.ima", std::vector<std::uint8_t>(10, 2));
  fs::create_symlink(dir / "b/two.ima", dir / "a/link.ima");
  DeferredFlush flush;
  EXPECT_TRUE(flush.empty());
  flush.Add(dir / "a/one.ima");
  flush.Add(dir / "a/link.ima");
  flush.Add("/dev/null");  // a device has nothing to flush: no failure
  EXPECT_FALSE(flush.empty());
  std::string failed = "untouched";
  EXPECT_EQ(flush.Flush(&failed), 0);
  EXPECT_EQ(failed, "untouched");
  EXPECT_TRUE(flush.empty());
  EXPECT_EQ(flush.Flush(), 0) << "nothing left to flush";
}

TEST(DeferredFlush, AFileThatCannotBeFlushedIsNamed) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "kept.ima", std::vector<std::uint8_t>(100, 1));
  test::WriteFileBytes(dir / "gone.ima", std::vector<std::uint8_t>(100, 2));
  DeferredFlush flush;
  flush.Add(dir / "gone.ima");
  flush.Add(dir / "kept.ima");
  fs::remove(dir / "gone.ima");
  std::string failed;
  EXPECT_EQ(flush.Flush(&failed), ENOENT);
  EXPECT_EQ(failed, dir / "gone.ima");
  EXPECT_TRUE(flush.empty());
}

}  // namespace
}  // namespace kvx
