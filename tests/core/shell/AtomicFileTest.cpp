#include "shell/AtomicFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

bool Replace(const std::string& path, const Bytes& content) {
  AtomicFile file;
  return file.Open(path) && file.Write(content.data(), content.size()) && file.Commit();
}

struct stat Stat(const std::string& path) {
  struct stat st{};
  stat(path.c_str(), &st);
  return st;
}

TEST(AtomicFile, HardLinksKeepSeeingTheSameFile) {
  test::TempDir dir;
  WriteFileBytes(dir / "a.ima", Bytes(100, 'o'));
  ASSERT_EQ(link((dir / "a.ima").c_str(), (dir / "b.ima").c_str()), 0);
  const ino_t inode = Stat(dir / "a.ima").st_ino;
  ASSERT_TRUE(Replace(dir / "a.ima", Bytes(50, 'n')));
  EXPECT_EQ(ReadFileBytes(dir / "b.ima"), Bytes(50, 'n')) << "the other name sees the new content";
  EXPECT_EQ(Stat(dir / "a.ima").st_ino, inode);
  EXPECT_EQ(Stat(dir / "a.ima").st_nlink, 2u);
}

TEST(AtomicFile, ModeOwnerAndGroupAreKept) {
  test::TempDir dir;
  WriteFileBytes(dir / "a.ima", Bytes(10, 'o'));
  chmod((dir / "a.ima").c_str(), 0640);
  if (geteuid() == 0) {
    ASSERT_EQ(chown((dir / "a.ima").c_str(), 65534, 65534), 0);
  }
  const struct stat before = Stat(dir / "a.ima");
  ASSERT_TRUE(Replace(dir / "a.ima", Bytes(20, 'n')));
  const struct stat after = Stat(dir / "a.ima");
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(ReadFileBytes(dir / "a.ima"), Bytes(20, 'n'));
}

// Whole blocks of zeros within a write become holes; the content reads
// back whole however it is cut, whether the file is replaced or written in
// place.
TEST(AtomicFile, SparseWritesReadBackWholeAndLeaveHoles) {
  Bytes content(64 * 1024, 0);  // data in blocks 0 and 5, and across 9 and 10
  std::fill_n(content.begin(), 4096, 'a');
  std::fill_n(content.begin() + 5 * 4096 + 100, 10, 'b');
  std::fill_n(content.begin() + 10 * 4096 - 3, 6, 'c');
  for (const std::size_t step : {std::size_t{32768}, std::size_t{3000}, content.size()}) {
    for (const bool linked : {false, true}) {
      SCOPED_TRACE(std::to_string(step) + (linked ? " in place" : " replaced"));
      test::TempDir dir;
      WriteFileBytes(dir / "a.ima", Bytes(100, 'o'));
      if (linked) {
        ASSERT_EQ(link((dir / "a.ima").c_str(), (dir / "b.ima").c_str()), 0);
      }
      AtomicFile file;
      ASSERT_TRUE(file.Open(dir / "a.ima"));
      for (std::size_t at = 0; at < content.size(); at += step)
        ASSERT_TRUE(file.WriteSparse(content.data() + at, std::min(step, content.size() - at)));
      ASSERT_TRUE(file.Commit());
      EXPECT_EQ(ReadFileBytes(dir / "a.ima"), content);
      if (!linked && step % AtomicFile::kHoleBytes == 0) {
        EXPECT_LE(Stat(dir / "a.ima").st_blocks * 512, 4 * 4096) << "only blocks 0, 5, 9 and 10 hold data";
      }
    }
  }
}

// A writable file in a directory we may not write in is written in place.
// As root every directory is writable, so the test runs as nobody then.
TEST(AtomicFile, AFileInADirectoryWeCannotWriteIsWrittenInPlace) {
  test::TempDir dir;
  fs::create_directory(dir / "ro");
  WriteFileBytes(dir / "ro/a.ima", Bytes(100, 'o'));
  chmod((dir / "ro/a.ima").c_str(), 0666);
  chmod((dir / "ro").c_str(), 0555);
  chmod(dir.path().c_str(), 0755);
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    _exit(Replace(dir / "ro/a.ima", Bytes(30, 'n')) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod((dir / "ro").c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(dir / "ro/a.ima"), Bytes(30, 'n'));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "ro")) ++entries;
  EXPECT_EQ(entries, 1u);
}

// A write in place that fails leaves the old content.
TEST(AtomicFile, AFailedWriteInPlaceLeavesTheOldContent) {
  test::TempDir dir;
  const Bytes old(1000, 'o');
  WriteFileBytes(dir / "a.ima", old);
  ASSERT_EQ(link((dir / "a.ima").c_str(), (dir / "b.ima").c_str()), 0);
  struct rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 100000;
  setrlimit(RLIMIT_FSIZE, &small);
  AtomicFile file;
  const Bytes big(300000, 'n');
  const bool opened = file.Open(dir / "a.ima");
  const bool written = opened && file.Write(big.data(), big.size());
  const bool committed = written && file.Commit();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(file.inPlace());
  EXPECT_FALSE(committed);
  EXPECT_NE(file.error(), 0);
  EXPECT_EQ(ReadFileBytes(dir / "a.ima"), old);
}

}  // namespace
}  // namespace kvx
