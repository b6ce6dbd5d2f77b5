// A host tree packed into images and extracted again comes back whole: every
// file byte for byte with its date (to the two seconds an image holds), and
// every image clean for fsck.fat.

#include "batch/RunBatch.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

#include "image/ImageStore.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <sys/stat.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;

struct HostFile {
  std::vector<std::uint8_t> bytes;
  std::time_t mtime;
};

// A tree of 8.3 names (lower case, as extraction writes them), mostly small
// text files, some binaries of 50-300 KB and a few larger ones, up to four
// levels deep, with dates from 1985 to 2035 and odd seconds.
std::map<std::string, HostFile> MakeTree(const std::string& root, unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<std::string> dirs{""};
  for (int i = 0; i < 12; ++i) {
    const std::string parent = dirs[static_cast<std::size_t>(pick(0, static_cast<int>(dirs.size()) - 1))];
    if (std::count(parent.begin(), parent.end(), '/') >= 4) continue;
    dirs.push_back(parent + "dir" + std::to_string(i) + "/");
  }
  std::map<std::string, HostFile> files;
  for (int i = 0; i < 90; ++i) {
    const std::string& where = dirs[static_cast<std::size_t>(pick(0, static_cast<int>(dirs.size()) - 1))];
    const int kind = pick(0, 19);
    std::size_t size;
    std::string name = where + "f" + std::to_string(i);
    if (kind < 15) {
      size = static_cast<std::size_t>(pick(0, 20000));
      name += ".txt";
    } else if (kind < 19) {
      size = static_cast<std::size_t>(pick(50000, 300000));
      name += ".bin";
    } else {
      size = static_cast<std::size_t>(pick(600000, 900000));
      name += ".dat";
    }
    HostFile f;
    f.bytes.resize(size);
    for (auto& b : f.bytes) b = static_cast<std::uint8_t>(kind < 15 ? pick(32, 126) : pick(0, 255));
    std::tm t{};
    t.tm_year = pick(85, 135);
    t.tm_mon = pick(0, 11);
    t.tm_mday = pick(1, 28);
    t.tm_hour = pick(0, 23);
    t.tm_min = pick(0, 59);
    t.tm_sec = pick(0, 29) * 2 + 1;
    t.tm_isdst = -1;
    f.mtime = std::mktime(&t);
    const std::string path = root + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    test::WriteFileBytes(path, f.bytes);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {f.mtime, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    files[name] = std::move(f);
  }
  fs::create_directories(root + "/empty/deeper");
  return files;
}

TEST(PackRoundTrip, EveryFileComesBackWithItsDateAndEveryImageIsClean) {
  test::TempDir dir;
  const std::map<std::string, HostFile> tree = MakeTree(dir / "tree", 6);
  test::ScriptedUserInterface ui;
  ImageStore image(&ui);

  BatchSetup pack;
  pack.source = BatchSourceKind::Directory;
  pack.directory.root = dir / "tree";
  pack.toImages = true;
  fs::create_directories(dir / "images");
  pack.imageSet.fileName = dir / "images/DISK01";
  pack.imageSet.listFile = dir / "images/set.kvl";
  pack.options.truncIma = false;  // fsck.fat reads every sector a boot sector declares
  ASSERT_TRUE(RunBatch(ui, image, pack).done);
  EXPECT_TRUE(ui.messages.empty());

  std::vector<std::string> images;
  for (const auto& e : fs::directory_iterator(dir / "images"))
    if (e.path().extension() == ".IMA") images.push_back(e.path().string());
  ASSERT_GE(images.size(), 3u) << "the tree needs several images";
  if (test::HaveProgram("fsck.fat"))
    for (const std::string& path : images) {
      const test::CommandResult fsck = test::RunCommand("fsck.fat -n " + test::ShellQuote(path));
      EXPECT_EQ(fsck.exitCode, 0) << path << "\n" << fsck.out << fsck.err;
    }

  BatchSetup unpack;
  unpack.source = BatchSourceKind::Images;
  ASSERT_TRUE(unpack.images.LoadListFile(dir / "images/set.kvl", true));
  EXPECT_EQ(unpack.images.count(), images.size());
  unpack.toExtraction = true;
  unpack.extraction.directory = dir / "back";
  unpack.extraction.increment = false;
  ASSERT_TRUE(RunBatch(ui, image, unpack).done);
  EXPECT_TRUE(ui.messages.empty());

  std::size_t seen = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir / "back")) {
    if (!e.is_regular_file()) continue;
    ++seen;
    const std::string name = fs::relative(e.path(), dir / "back").string();
    const auto original = tree.find(name);
    ASSERT_NE(original, tree.end()) << "unexpected " << name;
    EXPECT_TRUE(test::ReadFileBytes(e.path().string()) == original->second.bytes) << name;
    struct stat st{};
    ASSERT_EQ(stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, original->second.mtime - 1) << name << ": the odd second is dropped";
  }
  EXPECT_EQ(seen, tree.size());
  EXPECT_FALSE(fs::exists(dir / "back/empty")) << "empty directories are not packed";
}

}  // namespace
}  // namespace kvx
