// Sound images damaged at random in their tables and directory entries
// (seeded, so every run damages the same way): the repair must leave an
// image fsck.fat finds clean, mtools reads every file, every intact file
// keeps every byte and every lost chain it saves is there.

#include "CheckCorpus.h"

#include "image/FatVolume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>

namespace kvx::test {
namespace {

constexpr unsigned kSeed = 20261213;
constexpr int kRounds = 60;  // per format

void DamageAtRandom(CorpusImage& im, std::mt19937& random) {
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  const int edits = 1 + static_cast<int>(pick(5));
  for (int k = 0; k < edits; ++k) {
    const CorpusEntry& e = im.entries[pick(static_cast<std::uint32_t>(im.entries.size()))];
    if (pick(2) == 0) {
      // A table entry, mostly of a chain in use, in both copies or one.
      const std::uint16_t cluster = !e.clusters.empty() && pick(4) != 0
                                        ? e.clusters[pick(static_cast<std::uint32_t>(e.clusters.size()))]
                                        : static_cast<std::uint16_t>(2 + pick(im.dataClusters));
      const std::uint16_t values[] = {kFatFree, kFatEndMark, kFatBad, 0xFFF3,
                                      static_cast<std::uint16_t>(2 + pick(im.dataClusters)),
                                      static_cast<std::uint16_t>(im.dataClusters + 2 + pick(50))};
      im.SetFatEntry(cluster, values[pick(6)], pick(3) == 0 ? static_cast<int>(pick(im.fatCount)) : -1);
    } else {
      // A byte of a directory entry: its name, attributes, first cluster or size.
      const std::size_t offsets[] = {0, 1, 5, 8, 10, entry::kAttr, entry::kCluster, entry::kCluster + 1,
                                     entry::kFileSize, entry::kFileSize + 1};
      const std::size_t at = offsets[pick(10)];
      std::uint8_t value = static_cast<std::uint8_t>(random());
      // A 0 first byte ends the directory: it hides the entries after it, which the intact list cannot tell.
      if (at == 0 && value == 0) value = 0xE5;
      im.bytes[e.entryOffset + at] = value;
    }
  }
}

TEST(RandomDamage, RepairKeepsEveryIntactByteAndLeavesACleanImage) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy", "mmd", "fsck.fat");
  TempDir dir;
  std::mt19937 random(kSeed);
  for (unsigned kb : {360u, 720u, 1440u}) {
    const CorpusImage sound = CorpusImage::Make(dir, kb);
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(std::to_string(kb) + "K round " + std::to_string(round));
      CorpusImage damaged = sound;
      DamageAtRandom(damaged, random);
      const std::string img = dir / "random.ima", out = dir / "repaired.ima";
      WriteFileBytes(img, damaged.bytes);
      std::filesystem::remove(out);
      const CommandResult repair = Cli("check --repair -o " + ShellQuote(out) + " " + ShellQuote(img));
      ASSERT_LE(repair.exitCode, 1) << repair.out << repair.err;
      if (!std::filesystem::exists(out)) {
        // Nothing to mend: the damage left a sound volume.
        EXPECT_EQ(repair.exitCode, 0) << repair.out;
        EXPECT_TRUE(Fsck(img).Clean()) << Fsck(img).text;
        continue;
      }
      EXPECT_EQ(repair.exitCode, 0) << repair.out;
      const FsckResult after = Fsck(out);
      EXPECT_TRUE(after.Clean()) << after.text << repair.out;
      const std::string files = dir / "files";
      std::filesystem::remove_all(files);
      ASSERT_TRUE(ExtractAll(out, files)) << repair.out;
      for (const std::string& path : damaged.IntactFiles(sound))
        EXPECT_EQ(ReadFileBytes(files + path), damaged.contents.at(path)) << path << "\n" << repair.out;
      // Each saved chain is there, its clusters whole.
      const std::regex saved("saved a lost chain of ([0-9]+) clusters as \\\\found\\.([0-9]+)\\\\file([0-9]+)\\.chk");
      for (auto it = std::sregex_iterator(repair.out.begin(), repair.out.end(), saved); it != std::sregex_iterator(); ++it) {
        const std::string path = files + "/FOUND." + (*it)[2].str() + "/FILE" + (*it)[3].str() + ".CHK";
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(std::filesystem::file_size(path), std::stoul((*it)[1]) * sound.clusterBytes) << path;
      }
      EXPECT_EQ(Cli("check " + ShellQuote(out)).exitCode, 0) << Cli("check " + ShellQuote(out)).out;
    }
  }
}

}  // namespace
}  // namespace kvx::test
