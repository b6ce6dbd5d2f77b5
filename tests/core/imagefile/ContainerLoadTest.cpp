// Loading ImageDisk, Teledisk, gzip and zip files into the image and
// looking at them in place; DOS 1.x disks without a parameter block.

#include "SampleDisk.h"

#include "batch/ImageFileView.h"
#include "image/BootSectorLayout.h"
#include "image/Dos1xDisks.h"
#include "imagefile/ImageFile.h"
#include "imagefile/ImageFileDecoder.h"
#include "support/ImageDiskMaker.h"
#include "support/ScriptedUserInterface.h"
#include "support/TelediskMaker.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using test::Bytes;

// Every name in the tree with its size, directories first.
std::vector<std::string> Tree(FatVolume& image) {
  std::vector<std::string> names;
  EXPECT_TRUE(image.EnsureTree());
  std::function<void(const NodeArray&, const std::string&)> walk = [&](const NodeArray& nodes, const std::string& at) {
    for (const DirNode& n : nodes) {
      if (n.IsDot() || n.IsDotDot()) continue;
      const std::string name = at + "\\" + std::string(n.name.begin(), n.name.end()) + std::string(n.ext.begin(), n.ext.end());
      names.push_back(name + " " + std::to_string(n.size));
      if (n.IsDirectory() && n.children) walk(*n.children, name);
    }
  };
  walk(*image.rootNodes, "");
  return names;
}

Bytes Contents(FatVolume& image) {
  Bytes bytes(image.imageSize);
  image.ReadBytes(0, image.imageSize, bytes.data());
  return bytes;
}

class ContainerLoads : public testing::Test {
protected:
  test::TempDir dir;
  test::ScriptedUserInterface ui;
  ImageStore image{&ui};
  const Bytes raw = test::SampleDisk(2);  // 320K: 40 x 2 x 8
};

TEST_F(ContainerLoads, EveryKindLoadsAsItsRawImage) {
  REQUIRE_PROGRAMS("gzip", "zip");
  test::WriteFileBytes(dir / "disk.ima", raw);
  test::WriteFileBytes(dir / "disk.imd", test::MakeImageDisk("an archive's disk", test::ImdTracksOf(raw, 2, 8)));
  test::WriteFileBytes(dir / "disk.td0", test::MakeTeledisk({true, 4096, "", 2}, test::Td0TracksOf(raw, 2, 8)));
  ASSERT_EQ(test::RunCommand("cd " + test::ShellQuote(dir.path().string()) +
                             " && gzip -k disk.ima && zip -q disk.zip disk.imd").exitCode, 0);
  ASSERT_TRUE(LoadImageFile(ui, dir / "disk.ima", nullptr, image));
  const std::vector<std::string> expected = Tree(image);
  ASSERT_EQ(expected.size(), 4u);
  for (const char* name : {"disk.imd", "disk.td0", "disk.ima.gz", "disk.zip"}) {
    SCOPED_TRACE(name);
    int refreshes = 0;
    ImageFileFacts facts;
    const Status loaded = LoadImageFile(ui, dir / name, [&] { ++refreshes; }, image, &facts);
    ASSERT_TRUE(loaded) << loaded.Text();
    EXPECT_EQ(Contents(image), raw);
    EXPECT_EQ(Tree(image), expected);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(facts.containers.empty());
    EXPECT_TRUE(image.damagedSectors.empty());

    ImageFileView view;
    ASSERT_TRUE(view.Open(dir / name));
    EXPECT_EQ(Tree(view), expected);
    EXPECT_EQ(Contents(view), raw);
  }
  ImageFileFacts facts;
  ASSERT_TRUE(LoadImageFile(ui, dir / "disk.imd", nullptr, image, &facts));
  EXPECT_EQ(facts.comment, "an archive's disk");
  EXPECT_EQ(facts.geometry.cylinders, 40u);
}

// The first bytes of a raw image are its own: they may spell a container's
// signature, and the image must still load as the raw image it is.
TEST_F(ContainerLoads, ARawImageThatStartsWithASignatureIsRaw) {
  for (const std::string signature : {std::string("PK\x03\x04", 4), std::string("IMD "), std::string("\x1F\x8B\x08", 3),
                                      std::string("TD\0", 3), std::string("td\0", 3)}) {
    SCOPED_TRACE(signature);
    Bytes bytes = raw;
    std::copy(signature.begin(), signature.end(), bytes.begin());
    test::WriteFileBytes(dir / "odd.ima", bytes);
    ImageFileFacts facts;
    const Status loaded = LoadImageFile(ui, dir / "odd.ima", nullptr, image, &facts);
    ASSERT_TRUE(loaded) << loaded.Text();
    EXPECT_TRUE(facts.containers.empty());
    EXPECT_EQ(Contents(image), bytes);
    ImageFileView view;
    ASSERT_TRUE(view.Open(dir / "odd.ima"));
    EXPECT_EQ(Contents(view), bytes);
  }
}

TEST_F(ContainerLoads, DamagedSectorsStayWithTheImageAndAreAskedAbout) {
  std::vector<test::ImdTrack> tracks = test::ImdTracksOf(raw, 2, 8);
  tracks[70].sectors[2] = {3, 0, {}};  // cylinder 35 head 0, in free space
  test::WriteFileBytes(dir / "disk.imd", test::MakeImageDisk("", tracks));
  ASSERT_TRUE(LoadImageFile(ui, dir / "disk.imd", nullptr, image));
  EXPECT_EQ(image.damagedSectors, std::vector<std::string>{"cylinder 35 head 0: sector 3 missing"});

  ui.answers = {Answer::No, Answer::Yes};
  EXPECT_FALSE(ConfirmDamagedImage(ui, image, "disk.imd"));
  EXPECT_TRUE(ConfirmDamagedImage(ui, image, "disk.imd"));
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].buttons, Buttons::YesNo);
  EXPECT_NE(ui.messages[0].text.find("disk.imd"), std::string::npos);
  EXPECT_NE(ui.messages[0].text.find("cylinder 35 head 0: sector 3 missing"), std::string::npos);

  ImageFileView view;
  ASSERT_TRUE(view.Open(dir / "disk.imd"));
  EXPECT_EQ(view.damagedSectors, image.damagedSectors);
  image.Clear();
  EXPECT_TRUE(image.damagedSectors.empty());
  EXPECT_TRUE(ConfirmDamagedImage(ui, image, "x"));
  EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_F(ContainerLoads, AFailedLoadSaysWhy) {
  test::WriteFileBytes(dir / "cut.imd", Bytes{'I', 'M', 'D', ' ', '1', 0x1A, 5, 0, 0, 8});
  test::WriteFileBytes(dir / "text.txt", Bytes(2000, 'x'));
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {
      {dir / "cut.imd", "ImageDisk: the file ends inside a track header"},
      {dir / "text.txt", "no boot sector with 512-byte sectors"},
      {dir / "absent.ima", "No such file"},
  };
  for (const Case& c : cases) {
    const Status loaded = LoadImageFile(ui, c.path, nullptr, image);
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.Text().find(c.why), std::string::npos) << loaded.Text();
    EXPECT_FALSE(image.imagePresent);
  }
}

TEST_F(ContainerLoads, ImageDiskSavesOpenAsTheImageTheyCameFrom) {
  test::WriteFileBytes(dir / "disk.ima", raw);
  ASSERT_TRUE(LoadImageFile(ui, dir / "disk.ima", nullptr, image));
  EXPECT_EQ(FormatForFileName(dir / "OUT.IMD"), ImageFileFormat::ImageDisk);
  EXPECT_EQ(FormatForFileName(dir / "out.img"), ImageFileFormat::Raw);
  ASSERT_TRUE(SaveImageFile(ui, dir / "out.imd", true, image, true, ImageFileFormat::ImageDisk));
  const DecodeResult back = DecodeImageFile(test::ReadFileBytes(dir / "out.imd"));
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.image.raw, raw) << "ImageDisk files hold the whole disk, truncate or not";
  EXPECT_EQ(back.image.facts.geometry.sectorsPerTrack, 8u);
}

// mformat's DOS 1.x formats with their parameter block cleared, as DOS 1.x
// wrote them: mtools still reads them, and so do we.
TEST_F(ContainerLoads, Dos1xDisksReadByTheirMediaByte) {
  REQUIRE_PROGRAMS("mformat", "mcopy", "mdir");
  test::WriteFileBytes(dir / "hello.txt", Bytes{'h', 'i', '\n'});
  for (const char* size : {"160", "320"}) {
    SCOPED_TRACE(size);
    const std::string disk = dir / (std::string("dos") + size + ".ima"), q = test::ShellQuote(disk);
    ASSERT_EQ(test::RunCommand("mformat -C -f " + std::string(size) + " -i " + q + " :: && mcopy -i " + q + " " +
                               test::ShellQuote(dir / "hello.txt") + " ::HELLO.TXT").exitCode, 0);
    Bytes bytes = test::ReadFileBytes(disk);
    std::fill(bytes.begin() + 0x0B, bytes.begin() + 0x1E, 0);
    test::WriteFileBytes(disk, bytes);
    const test::CommandResult mdir = test::RunCommand("mdir -i " + q + " ::");
    ASSERT_EQ(mdir.exitCode, 0) << mdir.err;
    ASSERT_NE(mdir.out.find("HELLO"), std::string::npos);

    ASSERT_TRUE(LoadImageFile(ui, disk, nullptr, image));
    EXPECT_EQ(Tree(image), std::vector<std::string>{"\\HELLO   TXT 3"});
    EXPECT_EQ(image.SectorsPerTrack(), 8);
    EXPECT_EQ(image.Heads(), size[0] == '1' ? 1 : 2);
    EXPECT_EQ(image.imageSize, bytes.size());
    // Saved, it keeps its boot sector as it was.
    ASSERT_TRUE(SaveImageFile(ui, dir / "saved.ima", false, image));
    EXPECT_EQ(test::ReadFileBytes(dir / "saved.ima"), bytes);
    ImageFileView view;
    ASSERT_TRUE(view.Open(disk));
    EXPECT_EQ(Tree(view), Tree(image));
  }
}

TEST(Dos1xDisks, OnlyAMissingBlockAndAFittingMediaByteGiveALayout) {
  const Bytes fat = {0xFE, 0xFF, 0xFF};
  std::uint8_t cleared[boot::kHeadBytes] = {0xEB, 0x2F, 0x14};
  std::uint8_t head[boot::kHeadBytes];
  auto apply = [&](const Bytes& f, std::uint64_t size) {
    std::copy(std::begin(cleared), std::end(cleared), head);
    return ApplyDos1xLayout(head, f.data(), size);
  };
  EXPECT_TRUE(apply(fat, 163840));
  EXPECT_EQ(boot::Get16(head, boot::kTotalSectors16), 320);
  EXPECT_EQ(boot::Get16(head, boot::kRootEntries), 64);
  EXPECT_TRUE(apply({0xFD, 0xFF, 0xFF}, 368640));
  EXPECT_EQ(head[boot::kSectorsPerCluster], 2);
  EXPECT_EQ(boot::Get16(head, boot::kSectorsPerFat), 2);
  EXPECT_TRUE(apply(fat, 40960)) << "a file cut short still fits";
  EXPECT_FALSE(apply(fat, 368640)) << "a 360K image is not a 160K disk";
  EXPECT_FALSE(apply({0xF9, 0xFF, 0xFF}, 163840)) << "no DOS 1.x media byte";
  EXPECT_FALSE(apply({0xFE, 0xFF, 0x00}, 163840));
  const Bytes real = test::SampleDisk(0);
  std::copy_n(real.begin(), boot::kHeadBytes, head);
  EXPECT_TRUE(HasValidParameterBlock(head));
  EXPECT_FALSE(ApplyDos1xLayout(head, fat.data(), 163840)) << "a valid block is kept";
}

}  // namespace
}  // namespace kvx
