#include "batch/DirectorySource.h"
#include "batch/RunBatch.h"
#include "core/batch/BatchTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace kvx {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Collects every image a run hands over.
class Collector : public BatchDestination {
public:
  bool Begin() override { return true; }
  bool End() override { return true; }
  bool Put(FatVolume& image) override {
    images.push_back(test::ImageFiles(image));
    free.push_back(image.FreeBytes());
    return true;
  }
  std::vector<Files> images;
  std::vector<std::uint32_t> free;
};

class Packing : public testing::Test {
protected:
  std::string Host(const std::string& name, std::size_t size, char fill = 'k') {
    const std::string path = dir / name;
    fs::create_directories(fs::path(path).parent_path());
    test::WriteFileBytes(path, std::vector<std::uint8_t>(size, static_cast<std::uint8_t>(fill)));
    return path;
  }
  bool Pack(const std::string& root, bool increment = false, std::uint16_t max = 0) {
    DirectorySourceSetup setup;
    setup.root = root;
    setup.increment = increment;
    setup.maxIncrements = max;
    DirectorySource source(ui, setup, {});
    ImageStore image(&ui);
    return RunBatchWith(ui, image, source, {&collector});
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) texts.push_back(m.text);
    return texts;
  }
  // Paths of the files in each image, without contents.
  std::vector<std::vector<std::string>> Layout() const {
    std::vector<std::vector<std::string>> out;
    for (const Files& f : collector.images) {
      out.emplace_back();
      for (const auto& [path, content] : f) out.back().push_back(path);
    }
    return out;
  }

  test::TempDir dir;
  test::ScriptedUserInterface ui;
  Collector collector;
};

TEST_F(Packing, ThreeMegabytesGiveThreeImagesAndA2MbFileIsReportedOnce) {
  for (int i = 1; i <= 6; ++i) Host("tree/a" + std::to_string(i) + ".bin", 500000, static_cast<char>('0' + i));
  const std::string huge = Host("tree/big/huge.bin", 2000000);
  ui.defaultAnswer = Answer::Ok;
  EXPECT_FALSE(Pack(dir / "tree")) << "a file was left out";
  EXPECT_EQ(Layout(), (std::vector<std::vector<std::string>>{
                          {"\\A1.BIN", "\\A2.BIN"}, {"\\A3.BIN", "\\A4.BIN"}, {"\\A5.BIN", "\\A6.BIN"}}));
  EXPECT_EQ(collector.images[1].at("\\A3.BIN"), std::string(500000, '3'));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The file " + huge + " cannot be injected. The image is full."});
  EXPECT_EQ(ui.messages[0].buttons, Buttons::OkCancel);
  EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
  EXPECT_EQ(ui.messages[0].caption, "");
  ASSERT_FALSE(ui.progress.empty());
  EXPECT_EQ(ui.progress[0].request.caption, "Injecting file");
  EXPECT_EQ(ui.progress[0].request.colour.red, 128);
  EXPECT_EQ(ui.busyDepth, 0);
}

TEST_F(Packing, AFileWaitsForAnImageWithRoom) {
  Host("tree/a.bin", 1000000);
  Host("tree/b.bin", 600000);
  Host("tree/c.bin", 300000);
  Host("tree/d/e.txt", 10);
  EXPECT_TRUE(Pack(dir / "tree"));
  EXPECT_EQ(Layout(), (std::vector<std::vector<std::string>>{{"\\A.BIN", "\\C.BIN", "\\D\\", "\\D\\E.TXT"},
                                                              {"\\B.BIN"}}));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Packing, NoDirectoryIsMadeForAFileThatDoesNotFitWithIt) {
  Host("tree/a.bin", 1457664 - 512);  // leaves one cluster of an empty 1.44 MB image
  Host("tree/d/e.txt", 10);           // needs two: its directory and itself
  EXPECT_TRUE(Pack(dir / "tree"));
  EXPECT_EQ(Layout(), (std::vector<std::vector<std::string>>{{"\\A.BIN"}, {"\\D\\", "\\D\\E.TXT"}}));
  EXPECT_EQ(collector.free[0], 512u);
}

TEST_F(Packing, OnlyFilesAndTheDirectoriesHoldingThemGoIn) {
  Host("tree/a/b/c.txt", 5);
  Host("tree/a/.dot.txt", 5);
  Host("tree/.hidden/x.txt", 5);
  fs::create_directories(dir / "tree/empty/emptier");
  ASSERT_EQ(mkfifo((dir / "tree/pipe").c_str(), 0600), 0);
  fs::create_directory_symlink("..", dir / "tree/a/up");    // a loop back to the tree
  fs::create_symlink(dir / "tree/a/b/c.txt", dir / "tree/link.txt");  // a link to a file is that file
  fs::create_symlink(dir / "nowhere", dir / "tree/dangling");
  EXPECT_TRUE(Pack(dir / "tree"));
  EXPECT_EQ(Layout(),
            (std::vector<std::vector<std::string>>{{"\\A\\", "\\A\\B\\", "\\A\\B\\C.TXT", "\\LINK.TXT"}}));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Packing, AnEmptyOrMissingDirectoryEndsTheRunAtOnce) {
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "dirs-only/a/b");
  Host("hidden-only/.profile", 10);
  struct Case {
    const char* root;
    bool result;  // nothing to do is no failure; a missing directory is
  } cases[] = {{"empty", true}, {"dirs-only", true}, {"hidden-only", true}, {"missing", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(Pack(dir / c.root), c.result);
    EXPECT_TRUE(collector.images.empty());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_FALSE(ui.events.empty());
    EXPECT_EQ(ui.events.back().first, SoundEvent::EndBatch);
  }
}

TEST_F(Packing, IncrementsStopAtTheMaximum) {
  for (const char* d : {"D", "D2", "D3", "D4"}) Host(std::string(d) + "/" + d + ".TXT", 100);
  struct Case {
    bool increment;
    std::uint16_t max;
    std::vector<std::string> files;
  } cases[] = {
      {false, 0, {"\\D.TXT"}},
      {true, 2, {"\\D.TXT", "\\D2.TXT", "\\D3.TXT"}},
      {true, 0, {"\\D.TXT", "\\D2.TXT", "\\D3.TXT", "\\D4.TXT"}},  // until D5 is missing
      {true, 1, {"\\D.TXT", "\\D2.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    collector.images.clear();
    EXPECT_TRUE(Pack(dir / "D/", c.increment, c.max));
    std::vector<std::string> files;
    for (const auto& image : Layout()) files.insert(files.end(), image.begin(), image.end());
    EXPECT_EQ(files, c.files);
  }
}

TEST_F(Packing, IncrementsGoOnPastADirectoryWithNothingToPack) {
  fs::create_directories(dir / "set1");
  Host("set2/a.txt", 1);
  Host("set3/b.txt", 1);
  EXPECT_TRUE(Pack(dir / "set1", true));
  EXPECT_EQ(Layout(), (std::vector<std::vector<std::string>>{{"\\A.TXT"}, {"\\B.TXT"}}));
}

TEST_F(Packing, CancelAtTheReportEndsTheRun) {
  const std::string first = Host("tree/a.bin", 2000000);
  Host("tree/b.bin", 2000000);
  Host("tree/c.txt", 10);
  ui.answers = {Answer::Cancel};
  EXPECT_FALSE(Pack(dir / "tree"));
  EXPECT_EQ(Texts(), std::vector<std::string>{"The file " + first + " cannot be injected. The image is full."});
  EXPECT_TRUE(collector.images.empty());
}

TEST_F(Packing, AFullRootDirectorySpillsIntoTheNextImage) {
  for (int i = 0; i < 230; ++i) Host("tree/f" + std::to_string(1000 + i) + ".txt", 1);
  EXPECT_TRUE(Pack(dir / "tree"));
  ASSERT_EQ(collector.images.size(), 2u);
  EXPECT_EQ(collector.images[0].size(), 224u) << "a 1.44 MB root holds 224 entries";
  EXPECT_EQ(collector.images[1].size(), 6u);
}

TEST_F(Packing, TreesDeeperThanAnImageHoldsAreCutAndSaid) {
  std::string deep = "tree";
  for (std::size_t level = 1; level <= HostTreeTable::kMaxDepth + 2; ++level) {
    deep += "/d";
    if (level == HostTreeTable::kMaxDepth + 1) Host(deep + "/lost.txt", 3);
  }
  Host("tree/top.txt", 3);
  Host(deep.substr(0, 4 + 2 * HostTreeTable::kMaxDepth) + "/bottom.txt", 3);
  ui.defaultAnswer = Answer::Ok;
  EXPECT_FALSE(Pack(dir / "tree"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Error reading file " + dir / deep.substr(0, 4 + 2 * (HostTreeTable::kMaxDepth + 1)));
  ASSERT_EQ(collector.images.size(), 1u);
  EXPECT_EQ(collector.images[0].count("\\TOP.TXT"), 1u);
  std::string bottom;
  for (std::size_t level = 1; level <= HostTreeTable::kMaxDepth; ++level) bottom += "\\D";
  EXPECT_EQ(collector.images[0].count(bottom + "\\BOTTOM.TXT"), 1u) << "256 levels still fit";
}

TEST_F(Packing, UnreadableDirectoriesAreSkippedAndSaid) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  Host("tree/a.txt", 1);
  Host("tree/locked/b.txt", 1);
  Host("tree/z.txt", 1);
  fs::permissions(dir / "tree/locked", fs::perms::none);
  EXPECT_FALSE(Pack(dir / "tree"));
  fs::permissions(dir / "tree/locked", fs::perms::owner_all);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Error reading file " + dir / "tree/locked"});
  EXPECT_EQ(Layout(), (std::vector<std::vector<std::string>>{{"\\A.TXT", "\\Z.TXT"}}));
}

}  // namespace
}  // namespace kvx
