// Damaged images are input like any other: whatever their bytes, loading and
// listing them ends with a result, never a crash or a hang.

#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace kvx {
namespace {

std::vector<std::uint8_t> Sample(std::size_t row) {
  ImageStore image;
  CreateEmptyImage(image, row);
  test::ImageBuilder build(image);
  const std::uint16_t a = build.AddDirectory(0, "A");
  const std::uint16_t b = build.AddDirectory(a, "B");
  build.AddFile(b, "F.TXT", std::string(3000, 'f'));
  build.AddFile(0, "G.TXT", "g");
  std::vector<std::uint8_t> bytes(image.imageSize);
  image.ReadBytes(0, image.imageSize, bytes.data());
  return bytes;
}

// Walks every directory the way the file list and the commands do.
void WalkEverything(FatVolume& image, int depth = 0) {
  std::vector<ListEntry> items;
  image.FillListEntries(kSortName, items);
  std::string path;
  image.GetCurrentPath(path, 80);
  if (depth > 300) return;
  for (const ListEntry& e : items) {
    if (!e.isDirectory || e.displayName == "..") continue;
    KeepCurrentDirectory back(image);
    if (image.ChangeDirectory(DirectoryMove::Enter, e.nodeIndex)) WalkEverything(image, depth + 1);
  }
  std::vector<std::uint8_t> chain;
  for (const ListEntry& e : items) {
    std::uint32_t length = 0;
    image.ReadChain((*image.currentNodes)[e.nodeIndex].cluster, length, chain);
  }
}

TEST(DamagedImages, RandomDamageToTheSystemAreaEndsCleanly) {
  test::TempDir dir;
  test::ScriptedUserInterface ui;
  std::mt19937 random(20261212);
  const std::size_t rows[] = {0, 4, 6, 7};
  int loaded = 0;
  // KAVORNIX_DAMAGE_ROUNDS sets a longer run.
  const char* rounds = std::getenv("KAVORNIX_DAMAGE_ROUNDS");
  const int roundCount = rounds ? std::atoi(rounds) : 300;
  for (int round = 0; round < roundCount; ++round) {
    auto bytes = Sample(rows[round % 4]);
    const std::size_t systemArea = 512 * 50;  // and the first data clusters
    const int hits = 1 + static_cast<int>(random() % 12);
    for (int h = 0; h < hits; ++h) {
      // Mostly the parameter block and the first FAT entries and directories.
      const std::size_t at = (random() % 3 == 0) ? 0x0B + random() % 0x1B : random() % systemArea;
      bytes[at] = static_cast<std::uint8_t>(random());
    }
    const std::string path = dir / "d.ima";
    test::WriteFileBytes(path, bytes);
    ImageStore image(&ui);
    image.SetBlockLimit(4096);  // 64 MiB: a damaged size field must not eat the machine
    if (!LoadImageFile(ui, path, nullptr, image)) continue;
    ++loaded;
    image.EnsureTree();
    WalkEverything(image);
    UsedImageEnd(image);
    TruncatedImageSize(image);
    image.FreeBytes();
  }
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace kvx
