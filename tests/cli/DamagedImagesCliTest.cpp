// Damaged and unusual images through the command-line tool: every command
// ends, refuses what it cannot do soundly, and says why.

#include "CliSupport.h"

#include "image/BootSectorLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

std::string Q(const std::string& text) { return ShellQuote(text); }

// Patches bytes of an image file in place.
void Patch(const std::string& path, std::size_t at, const std::vector<std::uint8_t>& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(at));
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Entry(const std::string& name11, std::uint8_t attr, std::uint16_t cluster,
                                std::uint32_t size = 0) {
  std::vector<std::uint8_t> e(32, 0);
  std::copy(name11.begin(), name11.end(), e.begin());
  e[11] = attr;
  boot::Put16(e.data(), 0x1A, cluster);
  boot::Put32(e.data(), 0x1C, size);
  return e;
}

// A 1.44 MB image with \GAMES\SCORES.DAT made by mtools; returns the
// offset of GAMES's first cluster.
std::size_t GamesImage(const std::string& img, const std::string& work) {
  EXPECT_EQ(Cli("new " + Q(img)).exitCode, 0);
  WriteFileBytes(work + "/scores.dat", std::vector<std::uint8_t>(700, 's'));
  EXPECT_EQ(RunCommand("mmd -i " + Q(img) + " ::/GAMES && mcopy -i " + Q(img) + " " + Q(work + "/scores.dat") +
                       " ::/GAMES/SCORES.DAT")
                .exitCode,
            0);
  return 33 * 512;  // cluster 2: the first directory mtools makes
}

bool Clean(const std::string& img) { return RunCommand("fsck.fat -n " + Q(img)).exitCode == 0; }

TEST(DamagedImages, DotEntriesOutOfPlaceDoNotMakeWalksEndless) {
  REQUIRE_PROGRAMS("mmd", "mcopy");
  TempDir dir;
  const std::string img = dir / "dots.ima";
  const std::size_t games = GamesImage(img, dir.path());
  // "." in the root, and a second "..S" in GAMES that points at the root.
  Patch(img, 19 * 512 + 32, Entry(".          ", 0x10, 0));
  Patch(img, games + 3 * 32, Entry("..       S ", 0x10, 0));
  fs::create_directory(dir / "out");
  for (const std::string& command : {"ls " + Q(img) + " -R", "extract " + Q(img) + " -d " + Q(dir / "out"),
                                     "defrag " + Q(img) + " -o " + Q(dir / "d.ima"), "info " + Q(img)}) {
    const CommandResult r = Cli(command);
    EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.err;
  }
  EXPECT_TRUE(fs::exists(dir / "out/GAMES/SCORES.DAT"));
  const CommandResult batch = Cli("batch --from-images " + Q(img) + " --list-only");
  EXPECT_EQ(batch.exitCode, 0) << batch.err;
  EXPECT_NE(batch.out.find("scores.dat"), std::string::npos);
}

TEST(DamagedImages, ADamagedDotOfASubdirectoryNeitherCrashesNorCorrupts) {
  REQUIRE_PROGRAMS("mmd", "mcopy", "fsck.fat");
  TempDir dir;
  const std::string img = dir / "dot.ima";
  const std::size_t games = GamesImage(img, dir.path());
  Patch(img, games, Entry(".          ", 0x10, 0xFFF0));
  WriteFileBytes(dir / "f.txt", std::vector<std::uint8_t>(100, 'f'));

  CommandResult r = Cli("mkdir " + Q(img) + " '\\GAMES\\NEW'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = Cli("inject " + Q(img) + " " + Q(dir / "f.txt") + " --into '\\GAMES'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = Cli("rm " + Q(img) + " '\\GAMES\\SCORES.DAT'");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("NOTFOUND"), std::string::npos) << r.err;
  r = Cli("inject " + Q(img) + " " + Q(dir / "scores.dat"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Only the "." entry we damaged is left for fsck.fat to complain about.
  Patch(img, games, Entry(".          ", 0x10, 2));
  EXPECT_TRUE(Clean(img)) << RunCommand("fsck.fat -n " + Q(img)).out;
  const CommandResult mdir = RunCommand("mdir -/ -b -i " + Q(img) + " ::");
  EXPECT_NE(mdir.out.find("::/GAMES/NEW/"), std::string::npos) << mdir.out;
  EXPECT_NE(mdir.out.find("::/GAMES/f.txt"), std::string::npos) << mdir.out;
  EXPECT_EQ(mdir.out.find("::/GAMES/SCORES.DAT"), std::string::npos) << mdir.out;
}

// The data area of these layouts does not start on a cluster boundary; the
// last partial cluster is no cluster.
TEST(DamagedImages, ClusterCountsAndFreeSpaceAgreeWithFsckAndMtools) {
  REQUIRE_PROGRAMS("mkfs.fat", "fsck.fat", "mdir");
  TempDir dir;
  const std::string img = dir / "m.img";
  for (int kb : {160, 180, 320, 360, 720, 1200, 1440, 2880}) {
    for (int perCluster : {1, 2, 4, 8}) {
      SCOPED_TRACE(std::to_string(kb) + " KB, " + std::to_string(perCluster) + " sectors per cluster");
      fs::remove(img);
      if (RunCommand("mkfs.fat -C -s " + std::to_string(perCluster) + " " + Q(img) + " " + std::to_string(kb))
              .exitCode != 0)
        continue;
      std::smatch m;
      const std::string fsck = RunCommand("fsck.fat -n -v " + Q(img)).out;
      ASSERT_TRUE(std::regex_search(fsck, m, std::regex("(\\d+) data clusters"))) << fsck;
      const std::string clusters = m[1];
      const std::string mdir = std::regex_replace(RunCommand("mdir -i " + Q(img) + " ::").out, std::regex(" "), "");
      ASSERT_TRUE(std::regex_search(mdir, m, std::regex("(\\d+)bytesfree"))) << mdir;
      const std::string freeBytes = m[1];
      const std::string info = Cli("info " + Q(img)).out;
      EXPECT_NE(info.find("Data clusters:      " + clusters + "\n"), std::string::npos) << info;
      EXPECT_NE(info.find("Free space:         " + freeBytes + " bytes"), std::string::npos) << info;
    }
  }
}

// With the image file longer than its file system, nothing may be written
// beyond the file system's end.
TEST(DamagedImages, AFileLongerThanItsFileSystemTakesNoClusterBeyondIt) {
  REQUIRE_PROGRAMS("mkfs.fat", "fsck.fat", "mcopy");
  TempDir dir;
  const std::string img = dir / "long.img";
  ASSERT_EQ(RunCommand("mkfs.fat -C -s 2 " + Q(img) + " 2880").exitCode, 0);
  std::ofstream(img, std::ios::app | std::ios::binary) << std::string(8192, '\0');
  const std::uint32_t freeBytes = 2863 * 1024;
  WriteFileBytes(dir / "too.big", std::vector<std::uint8_t>(freeBytes + 1, 't'));
  CommandResult r = Cli("inject " + Q(img) + " " + Q(dir / "too.big"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("The image is full"), std::string::npos) << r.err;
  std::vector<std::uint8_t> content(freeBytes);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7 + i / 1024);
  WriteFileBytes(dir / "just.fit", content);
  r = Cli("inject " + Q(img) + " " + Q(dir / "just.fit"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Clean(img));
  ASSERT_EQ(RunCommand("mcopy -i " + Q(img) + " ::/JUST.FIT " + Q(dir / "back")).exitCode, 0);
  EXPECT_TRUE(ReadFileBytes(dir / "back") == content);
}

TEST(DamagedImages, ASizeOnlyInThe32BitFieldIsRead) {
  REQUIRE_PROGRAMS("mkfs.fat");
  TempDir dir;
  const std::string img = dir / "big32.img";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  std::vector<std::uint8_t> total32(4);
  boot::Put32(total32.data(), 0, 2880);
  Patch(img, boot::kTotalSectors16, {0, 0});
  Patch(img, boot::kTotalSectors32, total32);
  const CommandResult r = Cli("info " + Q(img));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Total sectors:      2880"), std::string::npos) << r.out;
}

// A chain that ends before its file does (an end mark or a bad-cluster
// mark too early): extraction, defragmenting and conversion refuse the file
// and name it; nothing is rewritten.
TEST(DamagedImages, ShortChainsAreNamedAndNeverHiddenByARewrite) {
  REQUIRE_PROGRAMS("mcopy");
  TempDir dir;
  const std::string img = dir / "short.ima";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  WriteFileBytes(dir / "data.bin", std::vector<std::uint8_t>(3000, 'd'));
  ASSERT_EQ(RunCommand("mcopy -i " + Q(img) + " " + Q(dir / "data.bin") + " ::/DATA.BIN").exitCode, 0);
  Patch(img, 512 + 3, {0xF7, 0x3F});  // cluster 2 -> bad-cluster mark: the chain ends after one cluster
  const auto before = ReadFileBytes(img);
  for (const char* command : {"defrag", "convert --format 720K"}) {
    const CommandResult r = Cli(std::string(command) + " " + Q(img));
    EXPECT_EQ(r.exitCode, 1) << command;
    EXPECT_NE(r.err.find("The image is damaged: \\data.bin is longer than its chain of clusters"), std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFileBytes(img), before);
  }
  fs::create_directory(dir / "out");
  const CommandResult r = Cli("extract " + Q(img) + " -d " + Q(dir / "out"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("\\data.bin is longer than its chain of clusters"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "out/data.bin")) << "no partial file";
}

}  // namespace
}  // namespace kvx::test
