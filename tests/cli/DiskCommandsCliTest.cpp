#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx::test {
namespace {

class DiskCli : public testing::Test {
protected:
  // Runs the tool with its settings and data directories inside the test's own.
  CommandResult Run(const std::string& args) {
    return RunCommand("KAVORNIX_SETTINGS=" + ShellQuote(dir / "k.ini") + " XDG_DATA_HOME=" + ShellQuote(dir / "data") +
                      " " + ShellQuote(KAVORNIX_CLI) + " " + args);
  }
  std::string Q(const std::string& name) { return ShellQuote(dir / name); }
  std::string SimA(const std::string& medium) { return " --drive-a sim:" + Q(medium); }
  TempDir dir;
};

TEST_F(DiskCli, WriteToABlankVirtualFloppyThenCompareAndReadBack) {
  ASSERT_EQ(Run("new " + Q("disk.ima") + " --format 720K").exitCode, 0);
  ASSERT_TRUE(std::filesystem::create_directory(dir / "files"));
  WriteFileBytes(dir / "files/README.TXT", std::vector<std::uint8_t>(5000, 'r'));
  ASSERT_EQ(Run("inject " + Q("disk.ima") + " " + Q("files/README.TXT")).exitCode, 0);
  ASSERT_EQ(Run("sim new " + Q("m.kvf") + " --blank").exitCode, 0);

  CommandResult r = Run("write-disk " + Q("disk.ima") + " a:" + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = Run("sim info " + Q("m.kvf"));
  EXPECT_NE(r.out.find("160 formatted"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("9 sectors per track"), std::string::npos) << r.out;

  r = Run("compare " + Q("disk.ima") + " A:" + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Disk and image formats are identical"), std::string::npos);

  r = Run("read-disk A: -o " + Q("back.ima") + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(dir / "back.ima"), ReadFileBytes(dir / "disk.ima"));

  // A disk that differs: compare says so.
  ASSERT_EQ(Run("new " + Q("other.ima") + " --format 720K").exitCode, 0);
  r = Run("compare " + Q("other.ima") + " A: --all-tracks" + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Floppies do not match"), std::string::npos) << r.err;
}

TEST_F(DiskCli, TheDiskIsLookedAtBeforeItIsWritten) {
  ASSERT_EQ(Run("new " + Q("disk.ima")).exitCode, 0);
  ASSERT_EQ(Run("sim new " + Q("m.kvf")).exitCode, 0);
  ASSERT_EQ(Run("write-disk " + Q("disk.ima") + " A:" + SimA("m.kvf")).exitCode, 0) << "an empty disk";

  // A disk with files on it needs --yes.
  WriteFileBytes(dir / "f.txt", std::vector<std::uint8_t>(100, 'f'));
  ASSERT_EQ(Run("inject " + Q("disk.ima") + " " + Q("f.txt")).exitCode, 0);
  ASSERT_EQ(Run("write-disk " + Q("disk.ima") + " A:" + SimA("m.kvf")).exitCode, 0);
  CommandResult r = Run("write-disk " + Q("disk.ima") + " A:" + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Disk is not empty"), std::string::npos) << r.err;
  EXPECT_EQ(Run("write-disk " + Q("disk.ima") + " A: --yes" + SimA("m.kvf")).exitCode, 0);
  EXPECT_EQ(Run("write-disk " + Q("disk.ima") + " A: --no-disk-check" + SimA("m.kvf")).exitCode, 0);

  // Another format on the disk, unless it is formatted anew.
  ASSERT_EQ(Run("new " + Q("small.ima") + " --format 720K").exitCode, 0);
  r = Run("write-disk " + Q("small.ima") + " A:" + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Disk and image formats do not match"), std::string::npos) << r.err;
  EXPECT_EQ(Run("write-disk " + Q("small.ima") + " A: --format --yes" + SimA("m.kvf")).exitCode, 0);

  // Write protection and a missing medium stop with their message.
  ASSERT_EQ(Run("sim protect " + Q("m.kvf") + " on").exitCode, 0);
  r = Run("write-disk " + Q("small.ima") + " A: --no-disk-check" + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Diskette is write-protected"), std::string::npos) << r.err;
  EXPECT_NE(Run("sim info " + Q("m.kvf")).out.find("write-protected: yes"), std::string::npos);
  r = Run("read-disk A: -o " + Q("x.ima") + SimA("none.kvf"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("There is no floppy in drive"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "x.ima"));
}

TEST_F(DiskCli, DrivesShowsWhatStandsBehindEachLetter) {
  CommandResult r = Run("drives --drive-b sim-720K:" + Q("b.kvf"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("B: type 3 (3.5\" 720 KB), virtual"), std::string::npos) << r.out;
  if (!std::filesystem::exists("/dev/fd0")) {
    EXPECT_NE(r.out.find((dir / "data") + "/kavornix/drive-a.kvf"), std::string::npos) << r.out;
  }
  r = Run("drives --drive-a ''");
  EXPECT_NE(r.out.find("A: none"), std::string::npos) << r.out;
  r = Run("drives --drive-a /dev/kavornix-no-such-drive");
  EXPECT_NE(r.out.find("there is no device /dev/kavornix-no-such-drive"), std::string::npos) << r.out;
  r = Run("read-disk A: -o " + Q("x.ima") + " --drive-a /dev/kavornix-no-such-drive");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("there is no device"), std::string::npos) << r.err;
}

TEST_F(DiskCli, WrongArgumentsAreUsageErrors) {
  const char* wrong[] = {"read-disk",          "read-disk C: -o x.ima", "read-disk A:",  "read-disk A: -o x --truncate --full",
                         "write-disk x.ima",   "write-disk x.ima Q:",   "compare A:",    "sim",
                         "sim new",            "sim protect m.kvf maybe", "sim new m.kvf --type 3M",
                         "sim new m.kvf --blank --type 720K", "drives extra"};
  for (const char* args : wrong) {
    CommandResult r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.err;
  }
  CommandResult r = Run("drives --drive-a sim-9M:x.kvf");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("unknown virtual drive type"), std::string::npos);
  r = Run("sim info " + Q("missing.kvf"));
  EXPECT_EQ(r.exitCode, 1);
  WriteFileBytes(dir / "junk.kvf", {1, 2, 3});
  r = Run("read-disk A: -o " + Q("x.ima") + SimA("junk.kvf"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("not a usable medium file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kvx::test
