#include "batch/ImageFileList.h"
#include "batch/ImageSetDestination.h"
#include "batch/RunBatch.h"
#include "core/batch/BatchTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

std::string ReadText(const std::string& path) {
  const auto bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text) {
  test::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A drive with a pile of numbered floppies (FLOPPYn.TXT holding "floppy n"),
// and a drive that records what is written.
struct FakeDrives {
  std::vector<DiskReadRequest> reads;
  struct Written {
    DiskWriteRequest request;
    Files files;
  };
  std::vector<Written> writes;
  int failReadAt = 0;  // 1-based; 0 never
  int failWriteAt = 0;

  DiskTransfers Transfers() {
    DiskTransfers d;
    d.readDisk = [this](FatVolume& image, const DiskReadRequest& r) {
      reads.push_back(r);
      const int n = static_cast<int>(reads.size());
      if (n == failReadAt) return false;
      if (r.refreshView) r.refreshView();
      return test::MakeImage(image, {{"FLOPPY" + std::to_string(n) + ".TXT", "floppy " + std::to_string(n)}});
    };
    d.writeDisk = [this](FatVolume& image, const DiskWriteRequest& r) {
      writes.push_back({r, test::ImageFiles(image)});
      return static_cast<int>(writes.size()) != failWriteAt;
    };
    return d;
  }
};

class Batch : public testing::Test {
protected:
  bool Run(const BatchSetup& setup) {
    BatchHooks hooks;
    hooks.refreshView = [this] { ++refreshed; };
    const DiskTransfers disks = drives.Transfers();
    const BatchOutcome outcome = RunBatch(ui, image, setup, disks, hooks);
    EXPECT_EQ(outcome.image, HeldImage::Emptied);
    return outcome.done;
  }
  BatchSetup FloppiesToImages(std::uint16_t count) {
    BatchSetup s;
    s.source = BatchSourceKind::Floppies;
    s.floppies.count = count;
    s.toImages = true;
    s.imageSet.fileName = dir / "DISK1";
    return s;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) texts.push_back(m.text);
    return texts;
  }
  void ExpectRunEnded() {
    ASSERT_FALSE(ui.events.empty());
    EXPECT_EQ(ui.events.back(), std::make_pair(SoundEvent::EndBatch, UserInterface::EventCall::Done));
    EXPECT_FALSE(image.imagePresent) << "no image is left after a run";
    EXPECT_EQ(ui.busyDepth, 0);
  }

  test::TempDir dir;
  test::ScriptedUserInterface ui;
  ImageStore image{&ui};
  FakeDrives drives;
  int refreshed = 0;
};

TEST_F(Batch, ThreeFloppiesToNumberedImagesWithAList) {
  BatchSetup s = FloppiesToImages(3);
  s.floppies.drive = 1;
  s.imageSet.listFile = dir / "set.kvl";
  s.imageSet.comment = "Three disks\nof games";
  ui.answers = {Answer::Ok, Answer::Ok, Answer::Ok};
  EXPECT_TRUE(Run(s));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Insert floppy n° 1 to read", "Insert floppy n° 2 to read",
                                               "Insert floppy n° 3 to read"}));
  for (const auto& m : ui.messages) {
    EXPECT_EQ(m.caption, "Batch assistant");
    EXPECT_EQ(m.buttons, Buttons::OkCancel);
    EXPECT_EQ(m.icon, Icon::Information);
    EXPECT_EQ(m.kind, test::Asked::InsertFloppy);
  }
  ASSERT_EQ(drives.reads.size(), 3u);
  EXPECT_EQ(drives.reads[0].drive, 1);
  EXPECT_EQ(drives.reads[0].readMode, 2);
  // Three images arriving; the image emptied before the run, after each image, at the end.
  EXPECT_GE(refreshed, 3 + 5);
  for (int n = 1; n <= 3; ++n) {
    const std::string name = "DISK" + std::to_string(n) + ".IMA";
    EXPECT_EQ(test::ImageFileFiles(dir / name),
              (Files{{"\\FLOPPY" + std::to_string(n) + ".TXT", "floppy " + std::to_string(n)}}))
        << name;
  }
  EXPECT_FALSE(fs::exists(dir / "DISK4.IMA"));
  EXPECT_EQ(ReadText(dir / "set.kvl"), "[Image]\r\n" + dir / "DISK1.IMA" + "\r\n" + dir / "DISK2.IMA" + "\r\n" +
                                           dir / "DISK3.IMA" + "\r\n\r\n[Comment]\r\nThree disks\r\nof games\r\n");
  ImageFileList back;
  ASSERT_TRUE(back.LoadListFile(dir / "set.kvl", true));
  EXPECT_EQ(back.count(), 3u);
  EXPECT_EQ(back.comment(), "Three disks\nof games\n");
  ExpectRunEnded();
}

TEST_F(Batch, CancelOnAnExistingTargetDropsTheDestination) {
  WriteText(dir / "DISK1.IMA", "keep me");
  BatchSetup s = FloppiesToImages(2);
  s.imageSet.listFile = dir / "set.kvl";
  s.imageSet.comment = "note";
  ui.answers = {Answer::Ok, Answer::Cancel};
  EXPECT_FALSE(Run(s));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Insert floppy n° 1 to read",
                                               dir / "DISK1.IMA" + " already exist\nReplace existing file",
                                               "Batch stopped : No target"}));
  EXPECT_EQ(ui.messages[1].icon, Icon::Question);
  EXPECT_EQ(ui.messages[2].icon, Icon::Error);
  EXPECT_EQ(ui.messages[2].caption, "");
  EXPECT_EQ(drives.reads.size(), 1u) << "the run stops at once";
  EXPECT_EQ(ReadText(dir / "DISK1.IMA"), "keep me");
  EXPECT_EQ(ReadText(dir / "set.kvl"), "[Image]\r\n\r\n[Comment]\r\nnote\r\n")
      << "the list is closed when its set drops out, naming the images saved";
  ExpectRunEnded();
}

TEST_F(Batch, ADroppedDestinationLeavesTheOthersRunning) {
  WriteText(dir / "DISK2.IMA", "keep me");
  BatchSetup s = FloppiesToImages(3);
  s.imageSet.listFile = dir / "set.kvl";
  s.toExtraction = true;
  s.extraction.directory = dir / "out";
  ui.answers = {Answer::Ok, Answer::Ok, Answer::Cancel, Answer::Ok};
  EXPECT_FALSE(Run(s));
  EXPECT_EQ(ReadText(dir / "DISK2.IMA"), "keep me");
  EXPECT_FALSE(fs::exists(dir / "DISK3.IMA"));
  EXPECT_EQ(ReadText(dir / "set.kvl"), "[Image]\r\n" + dir / "DISK1.IMA" + "\r\n");
  for (const char* extracted : {"out/FLOPPY1.TXT", "out2/FLOPPY2.TXT", "out3/FLOPPY3.TXT"})
    EXPECT_TRUE(fs::exists(dir / extracted)) << extracted;
  for (const std::string& t : Texts()) EXPECT_EQ(t.find("No target"), std::string::npos);
  ExpectRunEnded();
}

TEST_F(Batch, ExistingTargetAnsweredOkIsReplaced) {
  WriteText(dir / "DISK1.IMA", "old");
  ui.answers = {Answer::Ok, Answer::Ok};
  EXPECT_TRUE(Run(FloppiesToImages(1)));
  EXPECT_EQ(test::ImageFileFiles(dir / "DISK1.IMA"), (Files{{"\\FLOPPY1.TXT", "floppy 1"}}));
}

TEST_F(Batch, ImageSetNames) {
  struct Case {
    std::string given;
    std::vector<std::string> saved;
  } cases[] = {
      {"DISK1", {"DISK1.IMA", "DISK2.IMA", "DISK3.IMA"}},
      {"DISK9.IMA", {"DISK9.IMA", "DISK10.IMA", "DISK11.IMA"}},
      {"SET.001", {"SET.001", "SET.002", "SET.003"}},
      {"NAME", {"NAME.IMA", "NAME2.IMA", "NAME3.IMA"}},
      {"archive.img", {"archive.img", "archive2.img", "archive3.img"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    test::TempDir here;
    BatchSetup s = FloppiesToImages(3);
    s.imageSet.fileName = here / c.given;
    ui.answers = {Answer::Ok, Answer::Ok, Answer::Ok};
    EXPECT_TRUE(Run(s));
    std::vector<std::string> saved;
    for (const auto& e : fs::directory_iterator(here.path())) saved.push_back(e.path().filename().string());
    std::sort(saved.begin(), saved.end());
    std::vector<std::string> expected = c.saved;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(saved, expected);
  }
}

TEST_F(Batch, AnImageSetNeedsAFileName) {
  for (const std::string& name : {std::string(), dir / "sub/"}) {
    SCOPED_TRACE(name);
    ui.messages.clear();
    BatchSetup s = FloppiesToImages(2);
    s.imageSet.fileName = name;
    EXPECT_FALSE(Run(s));
    EXPECT_EQ(Texts(), std::vector<std::string>{"You must fill the image set filename text"});
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_TRUE(drives.reads.empty()) << "nothing runs without a destination";
    ExpectRunEnded();
  }
}

TEST_F(Batch, AFailedSaveDropsTheSet) {
  BatchSetup s = FloppiesToImages(2);
  s.imageSet.fileName = dir / "missing/DISK1";
  ui.answers = {Answer::Ok};
  EXPECT_FALSE(Run(s));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Insert floppy n° 1 to read",
                                               "Error writing file " + dir / "missing/DISK1.IMA" +
                                                   ": No such file or directory",
                                               "Batch stopped : No target"}));
}

TEST_F(Batch, AListThatCannotBeWrittenIsReportedOnce) {
  BatchSetup s = FloppiesToImages(3);
  s.imageSet.listFile = dir / "nowhere/set.kvl";
  EXPECT_FALSE(Run(s));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Error writing file " + dir / "nowhere/set.kvl"});
  EXPECT_TRUE(drives.reads.empty());

  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ui.messages.clear();
  s.imageSet.listFile = "/dev/full";
  s.imageSet.replaceListFile = true;
  ui.answers = {Answer::Ok, Answer::Ok, Answer::Ok};
  EXPECT_FALSE(Run(s)) << "the images are saved, the list is not";
  EXPECT_EQ(drives.reads.size(), 3u);
  EXPECT_TRUE(fs::exists(dir / "DISK3.IMA"));
  const auto texts = Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Error writing file /dev/full"), 1);
}

TEST_F(Batch, AnExistingListFileIsAskedAbout) {
  WriteText(dir / "set.kvl", "[Image]\r\nmine.ima\r\n");
  BatchSetup s = FloppiesToImages(1);
  s.imageSet.listFile = dir / "set.kvl";
  EXPECT_FALSE(Run(s));
  EXPECT_EQ(Texts(), std::vector<std::string>{dir / "set.kvl" + " already exist\nReplace existing file"});
  EXPECT_EQ(ReadText(dir / "set.kvl"), "[Image]\r\nmine.ima\r\n");
}

TEST_F(Batch, FloppyCopiesAreAskedForOneByOne) {
  BatchSetup s = FloppiesToImages(2);
  s.toImages = false;
  s.toFloppies = true;
  s.floppySet.copies = 2;
  s.floppySet.drive = 1;
  ui.defaultAnswer = Answer::Ok;
  EXPECT_TRUE(Run(s));
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "Insert floppy n° 1 to read", "Insert the 1 copy of the floppy 1 to write",
                         "Insert the 2 copy of the floppy 1 to write", "Insert floppy n° 2 to read",
                         "Insert the 1 copy of the floppy 2 to write", "Insert the 2 copy of the floppy 2 to write"}));
  ASSERT_EQ(drives.writes.size(), 4u);
  EXPECT_EQ(drives.writes[1].files, (Files{{"\\FLOPPY1.TXT", "floppy 1"}}));
  EXPECT_EQ(drives.writes[2].files, (Files{{"\\FLOPPY2.TXT", "floppy 2"}}));
  EXPECT_EQ(drives.writes[0].request.drive, 1);

  ui.messages.clear();
  drives = {};
  s.floppies.count = 1;
  s.floppySet.copies = 1;
  EXPECT_TRUE(Run(s));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Insert floppy n° 1 to read", "Insert floppy n° 1 to write"}));

  ui.messages.clear();
  drives = {};
  s.floppySet.copies = 0;
  EXPECT_TRUE(Run(s));
  EXPECT_TRUE(drives.writes.empty());
}

TEST_F(Batch, DiskRequestsFollowTheSettings) {
  struct Case {
    bool format, ignoreRead, ignoreWrite, verify, checkDisk;
    int readMode, kind, writeMode, checkMode;
  } cases[] = {
      {false, false, false, true, true, 2, 0, 2, 2},
      {true, true, true, true, false, 1, 2, 1, 1},
      {false, false, true, false, true, 2, 0, 1, 0},
      {true, false, false, false, false, 2, 2, 2, 0},
  };
  for (const Case& c : cases) {
    drives = {};
    BatchSetup s = FloppiesToImages(1);
    s.toImages = false;
    s.toFloppies = true;
    s.floppySet.format = c.format;
    s.options.ignoreRead = c.ignoreRead;
    s.options.ignoreWrite = c.ignoreWrite;
    s.options.verify = c.verify;
    s.options.checkDiskBeforeWrite = c.checkDisk;
    ui.defaultAnswer = Answer::Ok;
    EXPECT_TRUE(Run(s));
    ASSERT_EQ(drives.writes.size(), 1u);
    const DiskWriteRequest& w = drives.writes[0].request;
    EXPECT_EQ(drives.reads[0].readMode, c.readMode);
    EXPECT_EQ(w.kind, c.kind);
    EXPECT_EQ(w.writeMode, c.writeMode);
    EXPECT_EQ(w.checkMode, c.checkMode);
    EXPECT_EQ(w.checkDiskBeforeWrite, c.checkDisk);
    EXPECT_FALSE(w.identical);
  }
}

TEST_F(Batch, CancelAtAnInsertQuestion) {
  // For the source it ends the run quietly.
  ui.answers = {Answer::Ok, Answer::Cancel};
  EXPECT_TRUE(Run(FloppiesToImages(3)));
  EXPECT_TRUE(fs::exists(dir / "DISK1.IMA"));
  EXPECT_FALSE(fs::exists(dir / "DISK2.IMA"));
  EXPECT_EQ(ui.messages.size(), 2u);

  // For a destination it drops that destination.
  ui.messages.clear();
  drives = {};
  BatchSetup s = FloppiesToImages(3);
  s.toImages = false;
  s.toFloppies = true;
  ui.answers = {Answer::Ok, Answer::Cancel};
  EXPECT_FALSE(Run(s));
  EXPECT_EQ(Texts().back(), "Batch stopped : No target");
  EXPECT_TRUE(drives.writes.empty());
}

TEST_F(Batch, FailuresOfTheDrivesEndOrDrop) {
  drives.failReadAt = 2;
  ui.defaultAnswer = Answer::Ok;
  EXPECT_FALSE(Run(FloppiesToImages(3))) << "a failed read ends the run, which is then incomplete";
  EXPECT_TRUE(fs::exists(dir / "DISK1.IMA"));
  EXPECT_FALSE(fs::exists(dir / "DISK2.IMA"));
  EXPECT_EQ(drives.reads.size(), 2u);

  drives = {};
  drives.failWriteAt = 1;
  BatchSetup s = FloppiesToImages(2);
  s.toImages = false;
  s.toFloppies = true;
  EXPECT_FALSE(Run(s));
  EXPECT_EQ(drives.writes.size(), 1u);
  EXPECT_EQ(Texts().back(), "Batch stopped : No target");
}

TEST_F(Batch, WithoutDrivesFloppiesDoNotRun) {
  BatchSetup s = FloppiesToImages(2);
  ui.defaultAnswer = Answer::Ok;
  EXPECT_FALSE(RunBatch(ui, image, s).done);
  EXPECT_TRUE(ui.messages.empty());
  ExpectRunEnded();
}

class ImageSetBatch : public Batch {
protected:
  void SetUp() override {
    for (int n = 1; n <= 3; ++n) {
      ImageStore made;
      ASSERT_TRUE(test::MakeImage(made, {{"SAME.TXT", "image " + std::to_string(n)},
                                         {"N" + std::to_string(n) + ".TXT", std::to_string(n)}}));
      made.imagePresent = true;
      ASSERT_TRUE(SaveImageFile(ui, dir / ("IN" + std::to_string(n) + ".IMA"), false, made));
    }
    source.source = BatchSourceKind::Images;
    ASSERT_EQ(source.images.AddImageSeries(dir / "IN1.IMA", true), 3u);
    source.toExtraction = true;
    source.extraction.directory = dir / "out";
  }
  BatchSetup source;
};

TEST_F(ImageSetBatch, EachImageIntoTheNextNumberedDirectory) {
  EXPECT_TRUE(Run(source));
  for (int n = 1; n <= 3; ++n) {
    const std::string out = dir / (n == 1 ? std::string("out") : "out" + std::to_string(n));
    EXPECT_EQ(ReadText(out + "/SAME.TXT"), "image " + std::to_string(n));
    EXPECT_EQ(ReadText(out + "/N" + std::to_string(n) + ".TXT"), std::to_string(n));
  }
  EXPECT_TRUE(ui.messages.empty());
  ExpectRunEnded();
}

TEST_F(ImageSetBatch, AnAllAnswerHoldsForTheRestOfTheRun) {
  source.extraction.increment = false;
  fs::create_directories(dir / "out");
  WriteText(dir / "out/SAME.TXT", "old");
  ui.answers = {Answer::All};
  EXPECT_TRUE(Run(source));
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ReadText(dir / "out/SAME.TXT"), "image 3");
  for (const char* n : {"N1.TXT", "N2.TXT", "N3.TXT"}) EXPECT_TRUE(fs::exists(dir / (std::string("out/") + n))) << n;
}

TEST_F(ImageSetBatch, CancelAtAReplaceQuestionDropsTheExtraction) {
  source.extraction.increment = false;
  ui.answers = {Answer::Cancel};
  EXPECT_FALSE(Run(source));
  EXPECT_EQ(Texts().back(), "Batch stopped : No target");
  EXPECT_EQ(ReadText(dir / "out/SAME.TXT"), "image 1");
  EXPECT_FALSE(fs::exists(dir / "out/N3.TXT"));
}

TEST_F(ImageSetBatch, AnUnreadableFileEndsTheRunAndIsNamed) {
  WriteText(dir / "IN2.IMA", "not an image");
  EXPECT_FALSE(Run(source));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Error reading file " + dir / "IN2.IMA" +
                                              ": no boot sector with 512-byte sectors in its first 16 KB"});
  EXPECT_TRUE(fs::exists(dir / "out/N1.TXT"));
  EXPECT_FALSE(fs::exists(dir / "out3"));
}

TEST_F(ImageSetBatch, ImagesCopiedToANewSet) {
  source.toExtraction = false;
  source.toImages = true;
  source.imageSet.fileName = dir / "copy/C1";
  fs::create_directories(dir / "copy");
  EXPECT_TRUE(Run(source));
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(test::ImageFileFiles(dir / ("copy/C" + std::to_string(n) + ".IMA")),
              test::ImageFileFiles(dir / ("IN" + std::to_string(n) + ".IMA")));
}

}  // namespace
}  // namespace kvx
