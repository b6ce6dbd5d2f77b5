#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace kvx {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

// A 1.44 MB image with a few files; its last used cluster is `lastCluster`.
Bytes SampleImage(std::uint16_t* lastCluster = nullptr) {
  ImageStore image;
  CreateEmptyImage(image, 6);
  test::ImageBuilder build(image);
  build.AddFile(0, "HELLO.TXT", "hello world\r\n");
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  build.AddFile(sub, "DATA.BIN", std::string(5000, 'd'));
  if (lastCluster) *lastCluster = static_cast<std::uint16_t>(image.FirstFreeCluster() - 1);
  Bytes bytes(image.imageSize);
  image.ReadBytes(0, image.imageSize, bytes.data());
  return bytes;
}

// A sector that passes every test of the boot sector search.
Bytes PlausibleSector(std::uint16_t bytesPerSector = 512, std::uint16_t heads = 2) {
  Bytes b(516, 0);
  b[0] = 0xEB;
  b[0x0B] = static_cast<std::uint8_t>(bytesPerSector);
  b[0x0C] = static_cast<std::uint8_t>(bytesPerSector >> 8);
  b[0x1A] = static_cast<std::uint8_t>(heads);
  b[513] = b[514] = 0xFF;
  return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ImageFiles : public testing::Test {
protected:
  test::TempDir dir;
  test::ScriptedUserInterface ui;
  ImageStore image{&ui};
  int refreshes = 0;
  std::function<void()> hook = [this] { ++refreshes; };
};

TEST_F(ImageFiles, BootSectorSearch) {
  Bytes sample = SampleImage();
  Bytes signedSector = PlausibleSector();
  signedSector.resize(512);
  signedSector[510] = 0x55;
  signedSector[511] = 0xAA;
  signedSector.insert(signedSector.end(), {0xF0, 0xFF, 0xFF, 0});
  Bytes cut515 = PlausibleSector();
  cut515.resize(515);
  Bytes e9 = sample;
  e9[0] = 0xE9;
  struct Case {
    const char* what;
    Bytes content;
    bool found;
    std::uint32_t header;
  } cases[] = {
      {"515 bytes", cut515, false, 0},
      {"516 bytes", PlausibleSector(), true, 0},
      {"first byte not EB", e9, true, 0},
      {"200-byte header, no signature", Concat(Bytes(200, 0x11), PlausibleSector()), true, 200},
      {"512-byte header, no signature", Concat(Bytes(512, 0x11), PlausibleSector()), false, 0},
      {"512-byte header, signed", Concat(Bytes(512, 0x11), signedSector), true, 512},
      {"1024-byte sectors", PlausibleSector(1024), false, 0},
      {"four heads", PlausibleSector(512, 4), false, 0},
      {"header too long", Concat(Bytes(15616, 0x11), signedSector), false, 0},
      {"longest header", Concat(Bytes(15615, 0x11), signedSector), true, 15615},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "f";
    WriteFileBytes(path, c.content);
    const BootSectorLocation where = FindBootSector(path);
    EXPECT_EQ(where.found, c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(where.headerLength, c.header) << c.what;
    }
  }
  EXPECT_FALSE(FindBootSector(dir / "missing").found);
}

TEST_F(ImageFiles, LoadThenSaveGivesTheSameBytes) {
  const Bytes sample = SampleImage();
  WriteFileBytes(dir / "a.ima", sample);
  ASSERT_TRUE(LoadImageFile(ui, dir / "a.ima", hook, image));
  EXPECT_TRUE(image.imagePresent);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(image.imageSize, sample.size());
  EXPECT_EQ(image.ListCount(), 2u);
  ASSERT_TRUE(SaveImageFile(ui, dir / "b.ima", false, image));
  EXPECT_EQ(ReadFileBytes(dir / "b.ima"), sample);
  EXPECT_EQ(ui.busyDepth, 0);
  ASSERT_EQ(ui.progress.size(), 2u);
  EXPECT_EQ(ui.progress[0].request.caption, "Reading image file");
  EXPECT_EQ(ui.progress[0].request.colour.blue, 0);
  EXPECT_EQ(ui.progress[1].request.caption, "Saving image file");
  EXPECT_EQ(ui.progress[1].request.colour.green, 128);
  EXPECT_FALSE(ui.progress[1].open);
  EXPECT_EQ(ui.messages.size(), 0u);
}

TEST_F(ImageFiles, ForeignHeaderIsSkippedAndNeverWritten) {
  const Bytes sample = SampleImage();
  WriteFileBytes(dir / "h.ima", Concat(Bytes(200, 0x42), sample));
  ASSERT_TRUE(LoadImageFile(ui, dir / "h.ima", hook, image));
  ASSERT_TRUE(SaveImageFile(ui, dir / "plain.ima", false, image));
  EXPECT_EQ(ReadFileBytes(dir / "plain.ima"), sample);
}

TEST_F(ImageFiles, TruncatedSavesStopAtTheLastUsedCylinder) {
  std::uint16_t last = 0;
  const Bytes sample = SampleImage(&last);
  WriteFileBytes(dir / "a.ima", sample);
  ASSERT_TRUE(LoadImageFile(ui, dir / "a.ima", hook, image));
  EXPECT_EQ(UsedImageEnd(image), 16896u + (last - 1u) * 512);
  EXPECT_EQ(TruncatedImageSize(image), 18432u * 2);
  ASSERT_TRUE(SaveImageFile(ui, dir / "t.ima", true, image));
  const Bytes cut = ReadFileBytes(dir / "t.ima");
  ASSERT_EQ(cut.size(), 18432u * 2);
  EXPECT_EQ(cut, Bytes(sample.begin(), sample.begin() + cut.size()));

  ImageStore again;
  ASSERT_TRUE(LoadImageFile(ui, dir / "t.ima", nullptr, again));
  EXPECT_EQ(again.ListCount(), 2u);
  Bytes tail(100);
  again.ReadBytes(1474560 - 100, 100, tail.data());
  EXPECT_EQ(tail, Bytes(100, 0xF6));
  EXPECT_EQ(again.imageSize, 1474560u) << "the declared size, not the file's";
}

TEST_F(ImageFiles, TruncationPoints) {
  ASSERT_TRUE(CreateEmptyImage(image, 6));
  EXPECT_EQ(UsedImageEnd(image), 16896u) << "no cluster in use: the system area";
  EXPECT_EQ(TruncatedImageSize(image), 18432u);
  ASSERT_TRUE(image.SetFatEntry(46, kFatEndMark));  // a lone cluster after free ones
  EXPECT_EQ(UsedImageEnd(image), 16896u + 45 * 512);
  EXPECT_EQ(TruncatedImageSize(image), 55296u);
  ImageStore none;
  const Bytes zeros(512, 0);
  none.WriteBytes(0, 512, zeros.data());
  EXPECT_EQ(UsedImageEnd(none), 0u);
  EXPECT_EQ(TruncatedImageSize(none), 0u);
}

TEST_F(ImageFiles, FileCutBeforeItsLastClusterFails) {
  std::uint16_t last = 0;
  const Bytes sample = SampleImage(&last);
  const std::size_t end = 16896 + (last - 1u) * 512;
  WriteFileBytes(dir / "exact.ima", Bytes(sample.begin(), sample.begin() + end));
  EXPECT_TRUE(LoadImageFile(ui, dir / "exact.ima", hook, image));
  refreshes = 0;
  WriteFileBytes(dir / "short.ima", Bytes(sample.begin(), sample.begin() + end - 1));
  EXPECT_FALSE(LoadImageFile(ui, dir / "short.ima", hook, image));
  EXPECT_FALSE(image.imagePresent);
  EXPECT_FALSE(image.fileSystemReady);
  EXPECT_EQ(refreshes, 2) << "once when the list could be shown, once after the failure";
  EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(ImageFiles, UnreadableFilesFailWithoutTheHook) {
  EXPECT_FALSE(LoadImageFile(ui, dir / "missing.ima", hook, image));
  WriteFileBytes(dir / "text.txt", Bytes(4000, 'a'));
  EXPECT_FALSE(LoadImageFile(ui, dir / "text.txt", hook, image));
  EXPECT_EQ(refreshes, 0);
}

TEST_F(ImageFiles, DamagedParameterBlockFailsTheLoad) {
  Bytes sample = SampleImage();
  sample[0x0D] = 0;  // sectors per cluster
  WriteFileBytes(dir / "bad.ima", sample);
  EXPECT_FALSE(LoadImageFile(ui, dir / "bad.ima", hook, image));
  EXPECT_FALSE(image.imagePresent);
}

TEST_F(ImageFiles, LongerFilesLoadWhole) {
  const Bytes sample = SampleImage();
  WriteFileBytes(dir / "long.ima", Concat(sample, Bytes(1000, 0x77)));
  ASSERT_TRUE(LoadImageFile(ui, dir / "long.ima", hook, image));
  EXPECT_EQ(image.imageSize, sample.size() + 1000);
  ASSERT_TRUE(SaveImageFile(ui, dir / "out.ima", false, image));
  EXPECT_EQ(ReadFileBytes(dir / "out.ima").size(), sample.size() + 1000);
}

TEST_F(ImageFiles, SaveFailuresLeaveTheOldFile) {
  ASSERT_FALSE(SaveImageFile(ui, dir / "x.ima", false, image)) << "no image present";
  EXPECT_FALSE(std::filesystem::exists(dir / "x.ima"));
  ASSERT_TRUE(CreateEmptyImage(image, 6));
  EXPECT_FALSE(SaveImageFile(ui, dir / "no/such/dir.ima", false, image));

  // A disk that fills up: the file size limit makes writes fail part-way.
  WriteFileBytes(dir / "old.ima", Bytes(1000, 0x33));
  struct rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 100000;
  setrlimit(RLIMIT_FSIZE, &small);
  const Status saved = SaveImageFile(ui, dir / "old.ima", false, image);
  const Status savedNew = SaveImageFile(ui, dir / "new.ima", false, image);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(saved.error(), EFBIG) << "the cause is kept";
  EXPECT_EQ(savedNew.error(), EFBIG);
  EXPECT_EQ(ReadFileBytes(dir / "old.ima"), Bytes(1000, 0x33));
  EXPECT_FALSE(std::filesystem::exists(dir / "new.ima"));
  std::size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
  EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(ImageFiles, TruncatedSaveOfAnUnreadableFileSystemSavesEverything) {
  ASSERT_TRUE(CreateEmptyImage(image, 4));
  const std::uint8_t zero = 0;
  image.WriteBytes(0x0D, 1, &zero);
  image.bpbParsed = image.fatLoaded = false;
  ASSERT_TRUE(SaveImageFile(ui, dir / "whole.ima", true, image));
  EXPECT_EQ(ReadFileBytes(dir / "whole.ima").size(), 737280u);
}

TEST_F(ImageFiles, SavingThroughALinkReplacesTheTarget) {
  ASSERT_TRUE(CreateEmptyImage(image, 0));
  WriteFileBytes(dir / "real.ima", Bytes(10, 1));
  std::filesystem::create_symlink("real.ima", dir / "link.ima");
  ASSERT_TRUE(SaveImageFile(ui, dir / "link.ima", false, image));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ima"));
  EXPECT_EQ(ReadFileBytes(dir / "real.ima").size(), 163840u);
}

}  // namespace
}  // namespace kvx
