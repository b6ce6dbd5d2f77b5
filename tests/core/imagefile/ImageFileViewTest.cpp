#include "imagefile/ImageFileView.h"
#include "core/batch/BatchTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx {
namespace {

namespace fs = std::filesystem;

// A file the view reads must read as the loaded image does, byte for byte;
// a file the loader refuses, the view refuses too.
TEST(ImageFileView, ReadsWhatTheLoaderReads) {
  test::TempDir dir;
  test::ScriptedUserInterface ui;
  ImageStore made(&ui);
  std::string big(70000, 'b');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(test::MakeImage(made, {{"BIG.BIN", big}, {"SMALL.TXT", "small"}}));
  ASSERT_TRUE(SaveImageFile(ui, dir / "full.ima", false, made));
  ASSERT_TRUE(SaveImageFile(ui, dir / "cut.ima", true, made));
  const auto full = test::ReadFileBytes(dir / "full.ima");
  std::vector<std::uint8_t> headed(512 + full.size(), 0);  // a foreign header first
  std::copy(full.begin(), full.end(), headed.begin() + 512);
  test::WriteFileBytes(dir / "headed.ima", headed);
  test::WriteFileBytes(dir / "short.ima", std::vector<std::uint8_t>(full.begin(), full.begin() + 30000));
  test::WriteFileBytes(dir / "text.txt", std::vector<std::uint8_t>(3000, 'x'));
  test::WriteFileBytes(dir / "empty.ima", {});
  fs::create_directory(dir / "directory.ima");

  const std::pair<const char*, bool> cases[] = {
      {"full.ima", true},   {"cut.ima", true},    {"headed.ima", true},     {"short.ima", false},
      {"text.txt", false},  {"empty.ima", false}, {"directory.ima", false}, {"missing.ima", false},
  };
  for (const auto& [name, readable] : cases) {
    SCOPED_TRACE(name);
    ImageStore loaded(&ui);
    ImageFileView view;
    EXPECT_EQ(LoadImageFile(ui, dir / name, nullptr, loaded).ok(), readable);
    ASSERT_EQ(view.Open(dir / name).ok(), readable);
    if (!readable) {
      EXPECT_FALSE(view.imagePresent);
      continue;
    }
    EXPECT_TRUE(view.imagePresent);
    EXPECT_EQ(view.imageSize, loaded.imageSize);
    EXPECT_EQ(test::ImageFiles(view), test::ImageFiles(loaded));
    // Unaligned reads across the read window, and past the end of a cut file.
    std::vector<std::uint8_t> a(100000), b(100000);
    for (std::uint32_t at : {0u, 65500u, 131000u, 1400000u}) {
      const std::uint32_t n = std::min<std::uint32_t>(100000, view.imageSize - at);
      ASSERT_TRUE(view.ReadBytes(at, n, a.data()));
      loaded.ReadBytes(at, n, b.data());
      EXPECT_TRUE(std::equal(a.begin(), a.begin() + n, b.begin())) << at;
    }
    // Reads that stand alone (a page is read) and reads that go on past what
    // was read, here and there in the image, served in place or copied.
    for (std::uint32_t at : {900000u, 4000u, 7096u, 300000u, 303000u, 12345u, 1470000u}) {
      if (at >= view.imageSize) continue;
      const std::uint32_t n = std::min<std::uint32_t>(5000, view.imageSize - at);
      const std::uint8_t* in = a.data();
      ASSERT_TRUE(view.ReadBytes(at, 512, a.data(), &in));
      loaded.ReadBytes(at, 512, b.data());
      EXPECT_TRUE(std::equal(in, in + 512, b.begin())) << at;
      ASSERT_TRUE(view.ReadBytes(at, n, a.data()));
      loaded.ReadBytes(at, n, b.data());
      EXPECT_TRUE(std::equal(a.begin(), a.begin() + n, b.begin())) << at;
    }
    EXPECT_FALSE(view.WriteBytes(0, 1, a.data())) << "the file is never written";
  }
}

TEST(ImageFileView, ClearLetsTheFileGo) {
  test::TempDir dir;
  test::ScriptedUserInterface ui;
  ImageStore made(&ui);
  ASSERT_TRUE(test::MakeImage(made, {{"A.TXT", "a"}}));
  ASSERT_TRUE(SaveImageFile(ui, dir / "a.ima", false, made));
  ImageFileView view;
  ASSERT_TRUE(view.Open(dir / "a.ima"));
  view.Clear();
  EXPECT_FALSE(view.imagePresent);
  EXPECT_FALSE(view.fileSystemReady);
  std::uint8_t byte = 0;
  EXPECT_FALSE(view.ReadBytes(0, 1, &byte));
  ASSERT_TRUE(view.Open(dir / "a.ima")) << "it opens again";
  EXPECT_EQ(test::ImageFiles(view).at("\\A.TXT"), "a");
}

}  // namespace
}  // namespace kvx
