// The commands on the images people have: ImageDisk, Teledisk (both
// compressions), gzip, zip and DOS 1.x files list, extract and copy as the
// raw image of the same disk does, and damaged sectors are told, not hidden.

#include "CliSupport.h"

#include "support/ImageDiskMaker.h"
#include "support/TelediskMaker.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class ContainerCli : public testing::Test {
protected:
  void SetUp() override {
    REQUIRE_PROGRAMS("mformat", "mcopy", "gzip", "zip");
    fs::create_directories(dir / "host/docs");
    WriteFileBytes(dir / "host/readme.txt", Bytes(700, 'r'));
    WriteFileBytes(dir / "host/docs/manual.doc", Bytes(9000, 'm'));
    ASSERT_EQ(Sh("mformat -C -f 360 -i disk.ima :: && mcopy -s -m -i disk.ima host/readme.txt host/docs ::"), 0);
    raw = ReadFileBytes(dir / "disk.ima");
    WriteFileBytes(dir / "disk.imd", MakeImageDisk("Utilities, disk 2", ImdTracksOf(raw, 2, 9)));
    WriteFileBytes(dir / "normal.td0", MakeTeledisk({false, 4096, "", 2}, Td0TracksOf(raw, 2, 9)));
    WriteFileBytes(dir / "advanced.td0", MakeTeledisk({true, 4096, "", 2}, Td0TracksOf(raw, 2, 9)));
    ASSERT_EQ(Sh("gzip -k disk.ima && zip -q disk.zip disk.imd"), 0);
  }
  int Sh(const std::string& command) {
    return RunCommand("cd " + ShellQuote(dir.path().string()) + " && " + command).exitCode;
  }
  std::string Q(const std::string& name) const { return ShellQuote(dir / name); }
  TempDir dir;
  Bytes raw;
  const std::vector<std::string> kinds = {"disk.imd", "normal.td0", "advanced.td0", "disk.ima.gz", "disk.zip"};
};

TEST_F(ContainerCli, ListExtractAndCopyAsTheRawImage) {
  const CommandResult expected = Cli("ls -R " + Q("disk.ima"));
  ASSERT_EQ(expected.exitCode, 0) << expected.err;
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    const CommandResult ls = Cli("ls -R " + Q(kind));
    ASSERT_EQ(ls.exitCode, 0) << ls.err;
    EXPECT_EQ(ParseLs(ls.out), ParseLs(expected.out));
    EXPECT_EQ(ls.err, "");

    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    const CommandResult extract = Cli("extract " + Q(kind) + " -d " + Q("out"));
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(ReadFileBytes(dir / "out/docs/manual.doc"), ReadFileBytes(dir / "host/docs/manual.doc"));

    const CommandResult copy = Cli("copy --force " + Q(kind) + " " + Q("copy.ima"));
    ASSERT_EQ(copy.exitCode, 0) << copy.err;
    EXPECT_EQ(ReadFileBytes(dir / "copy.ima"), raw);
  }
}

TEST_F(ContainerCli, CopyWritesImageDiskFilesOtherToolsRead) {
  REQUIRE_PROGRAMS("dsktrans");
  ASSERT_EQ(Cli("copy " + Q("advanced.td0") + " " + Q("OUT.IMD")).exitCode, 0);
  ASSERT_EQ(RunCommand("dsktrans -itype imd -otype raw " + Q("OUT.IMD") + " " + Q("back.raw")).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / "back.raw"), raw);
  const CommandResult truncated = Cli("copy " + Q("disk.ima") + " " + Q("cut.imd") + " --truncate");
  EXPECT_EQ(truncated.exitCode, 1);
  EXPECT_NE(truncated.err.find("ImageDisk files hold the whole disk"), std::string::npos) << truncated.err;
}

TEST_F(ContainerCli, InfoShowsTheContainerItsCommentAndDamage) {
  const CommandResult zip = Cli("info " + Q("disk.zip"));
  ASSERT_EQ(zip.exitCode, 0) << zip.err;
  EXPECT_NE(zip.out.find("Container:          ImageDisk inside zip"), std::string::npos) << zip.out;
  EXPECT_NE(zip.out.find("Comment:            Utilities, disk 2"), std::string::npos) << zip.out;
  EXPECT_NE(zip.out.find("Damaged sectors:    none"), std::string::npos) << zip.out;
  EXPECT_EQ(Cli("info " + Q("disk.ima")).out.find("Container:"), std::string::npos);

  std::vector<ImdTrack> tracks = ImdTracksOf(raw, 2, 9);
  tracks[60].sectors[1] = {2, 0, {}};
  tracks[61].sectors[4].type += 4;
  WriteFileBytes(dir / "damaged.imd", MakeImageDisk("", tracks));
  const CommandResult info = Cli("info " + Q("damaged.imd"));
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("Damaged sectors:    cylinder 30 head 0: sector 2 missing\n"
                          "                    cylinder 30 head 1: sector 5 data error"),
            std::string::npos)
      << info.out;
  EXPECT_NE(info.err.find("warning: " + dir / "damaged.imd" + " has damaged sectors"), std::string::npos);
}

TEST_F(ContainerCli, ADamagedImageIsSavedOnlyWhenAskedTo) {
  std::vector<ImdTrack> tracks = ImdTracksOf(raw, 2, 9);
  tracks[70].sectors[0] = {1, 0, {}};
  WriteFileBytes(dir / "damaged.imd", MakeImageDisk("", tracks));
  CommandResult r = Cli("copy " + Q("damaged.imd") + " " + Q("a.ima"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(fs::exists(dir / "a.ima"));
  EXPECT_NE(r.err.find("cylinder 35 head 0: sector 1 missing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(Cli("copy " + Q("damaged.imd") + " " + Q("a.ima") + " --yes").exitCode, 0);
  EXPECT_EQ(Cli("copy " + Q("damaged.imd") + " " + Q("b.ima") + " --force").exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / "a.ima"), ReadFileBytes(dir / "b.ima"));
  r = Cli("mkdir " + Q("damaged.imd") + " '\\NEW'");
  EXPECT_EQ(r.exitCode, 1) << "a change is written back only when asked to";
}

TEST_F(ContainerCli, ChangesGoBackIntoImageDiskFilesButNotIntoReadOnlyOnes) {
  ASSERT_EQ(Cli("mkdir " + Q("disk.imd") + " '\\NEW'").exitCode, 0);
  const Bytes written = ReadFileBytes(dir / "disk.imd");
  EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "IMD ");
  EXPECT_NE(Cli("ls " + Q("disk.imd")).out.find("new "), std::string::npos);

  const Bytes before = ReadFileBytes(dir / "advanced.td0");
  CommandResult r = Cli("mkdir " + Q("advanced.td0") + " '\\NEW'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Teledisk (advanced compression) file, which is only read: give -o OUT"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFileBytes(dir / "advanced.td0"), before);
  r = Cli("mkdir " + Q("advanced.td0") + " '\\NEW' -o " + Q("changed.ima"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(Cli("ls " + Q("changed.ima")).out.find("new "), std::string::npos);
}

TEST_F(ContainerCli, TheBatchListsAndExtractsContainersInPlace) {
  const CommandResult expected = Cli("batch --from-images " + Q("disk.ima") + " --list-only");
  ASSERT_EQ(expected.exitCode, 0) << expected.err;
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    const CommandResult listed = Cli("batch --from-images " + Q(kind) + " --list-only");
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out.substr(listed.out.find('\n')), expected.out.substr(expected.out.find('\n')));
  }
  const CommandResult extracted = Cli("batch --from-images " + Q("advanced.td0") + " " + Q("disk.zip") +
                                      " --series --to-dir " + Q("each") + " --increment");
  ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
}

TEST_F(ContainerCli, Dos1xDisksListAsMtoolsListsThem) {
  REQUIRE_PROGRAMS("mdir");
  for (const char* size : {"160", "320"}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(Sh(std::string("rm -f old.ima && mformat -C -f ") + size +
                 " -i old.ima :: && mcopy -m -i old.ima host/readme.txt ::"), 0);
    Bytes bytes = ReadFileBytes(dir / "old.ima");
    std::fill(bytes.begin() + 0x0B, bytes.begin() + 0x1E, 0);
    WriteFileBytes(dir / "old.ima", bytes);
    const CommandResult mdir = RunCommand("mdir -/ -a -i " + Q("old.ima") + " ::");
    ASSERT_EQ(mdir.exitCode, 0) << mdir.err;
    const CommandResult ls = Cli("ls -R " + Q("old.ima"));
    ASSERT_EQ(ls.exitCode, 0) << ls.err;
    EXPECT_EQ(ParseLs(ls.out), ParseMdir(mdir.out));
    ASSERT_EQ(Cli("copy --force " + Q("old.ima") + " " + Q("old.imd")).exitCode, 0);
    ASSERT_EQ(Cli("copy --force " + Q("old.imd") + " " + Q("again.ima")).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(dir / "again.ima"), bytes) << "the boot sector stays as it was";
  }
}

}  // namespace
}  // namespace kvx::test
