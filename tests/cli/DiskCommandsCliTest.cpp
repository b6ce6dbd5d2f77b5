#include "CliSupport.h"
#include "TerminalRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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
  // The tool on a terminal, with the same settings and directories.
  std::unique_ptr<TerminalRun> OnTerminal(const std::string& args) {
    return std::make_unique<TerminalRun>("exec env KAVORNIX_SETTINGS=" + ShellQuote(dir / "k.ini") +
                                         " XDG_DATA_HOME=" + ShellQuote(dir / "data") + " " +
                                         ShellQuote(KAVORNIX_CLI) + " " + args);
  }
  void Settings(const std::string& lines) {
    const std::string text = "[Kavornix]\n" + lines;
    WriteFileBytes(dir / "k.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
  }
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

TEST_F(DiskCli, ReadErrorsAreRepeatedUnderAutoRetryThenAsked) {
  ASSERT_EQ(Run("sim new " + Q("m.kvf")).exitCode, 0);
  ASSERT_EQ(Run("read-disk A: -o " + Q("good.ima") + SimA("m.kvf")).exitCode, 0);
  struct Case {
    const char* settings;
    const char* fault;  // sim fault arguments
    int times;          // -1 for ever
    bool read;
    const char* message;  // the question asked, or none
    int left;             // failures the fault has left afterwards (-1 for ever)
  };
  const Case cases[] = {
      {"", "crc 12/1/5", 1, false, "Disk error on track 12, head 1\nError in reading", 0},
      {"AutoRetry=1\n", "crc 12/1/5", 1, true, nullptr, 0},
      {"AutoRetry=1\n", "crc 12/1/5", 3, false, "Disk error on track 12, head 1\nError in reading", 1},
      {"AutoRetry=1\n", "crc 12/1", -1, false, "Disk error on track 12, head 1\nError in reading", -1},
      {"UseIoCtl=0\n", "missing 3/0/4", 1, false, "Disk error on track 3, head 0\nSector not found", 0},
      {"", "missing 3/0/4", 1, false, "Disk error on track 3, head 0\nAddress mark not found", 0},
      {"UseIoCtl=0\n", "unreadable 7/1", 1, false, "Disk error on track 7, head 1\nAddress mark not found", 0},
      // A disk change is repeated once at once on the BIOS path, whatever AutoRetry says.
      {"UseIoCtl=0\n", "change 5/0", 1, true, nullptr, 0},
      {"UseIoCtl=0\n", "change 5/0", 2, false, "Disk error on track 5, head 0\nIllegal disk change", 0},
      {"UseIoCtl=0\nAutoRetry=1\n", "change 5/0", 2, false, "Disk error on track 5, head 0\nIllegal disk change", 0},
      // Through the DOS driver's path only under AutoRetry, and numbered as DOS numbers it.
      {"", "change 5/0", 1, false, "Disk error n° 2034 on track 5, head 0", 0},
      {"AutoRetry=1\n", "change 5/0", 1, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + c.fault + " times " + std::to_string(c.times));
    Settings(std::string(c.settings) + "IgnoreRead=0\n");
    const std::string times = c.times > 0 ? " --times " + std::to_string(c.times) : "";
    ASSERT_EQ(Run("sim fault " + Q("m.kvf") + " clear").exitCode, 0);
    ASSERT_EQ(Run("sim fault " + Q("m.kvf") + " " + c.fault + times).exitCode, 0);
    std::filesystem::remove(dir / "x.ima");
    const CommandResult r = Run("read-disk A: -o " + Q("x.ima") + SimA("m.kvf"));
    EXPECT_EQ(r.exitCode, c.read ? 0 : 1) << r.err;
    if (c.message) {
      EXPECT_NE(r.err.find(std::string(c.message) + " -- no answer given, abort"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(ReadFileBytes(dir / "x.ima"), ReadFileBytes(dir / "good.ima"));
    }
    const std::string info = Run("sim info " + Q("m.kvf")).out;
    if (c.left == 0) {
      EXPECT_EQ(info.find("fault:"), std::string::npos) << info;
    } else {
      const std::string left = c.left < 0 ? "every time" : std::to_string(c.left) + " more time";
      EXPECT_NE(info.find(left), std::string::npos) << info;
    }
  }
  const CommandResult beyond = Run("sim fault " + Q("m.kvf") + " crc 90/0");
  EXPECT_EQ(beyond.exitCode, 1);
  EXPECT_NE(beyond.err.find("has no cylinder 90, head 0"), std::string::npos) << beyond.err;
}

TEST_F(DiskCli, TheDiskErrorQuestionIsAnsweredOnATerminal) {
  ASSERT_EQ(Run("sim new " + Q("m.kvf")).exitCode, 0);
  ASSERT_EQ(Run("read-disk A: -o " + Q("good.ima") + SimA("m.kvf")).exitCode, 0);
  Settings("IgnoreRead=0\n");
  const std::string question = "Disk error on track 12, head 1\r\nError in reading [abort/retry/ignore]";

  // Retry until the sector reads: the disk is read whole.
  ASSERT_EQ(Run("sim fault " + Q("m.kvf") + " crc 12/1/5 --times 2").exitCode, 0);
  auto run = OnTerminal("read-disk A: -o " + Q("retry.ima") + SimA("m.kvf"));
  ASSERT_TRUE(run->WaitFor(question)) << run->output;
  run->Type("retry");
  ASSERT_TRUE(run->WaitFor(question)) << run->output;
  run->Type("r");
  EXPECT_EQ(run->Finish(), 0) << run->output;
  EXPECT_EQ(run->Count("Error in reading"), 2);
  EXPECT_EQ(ReadFileBytes(dir / "retry.ima"), ReadFileBytes(dir / "good.ima"));

  // Ignore goes on past a sector that stays bad; the image keeps its size.
  ASSERT_EQ(Run("sim fault " + Q("m.kvf") + " crc 12/1/5").exitCode, 0);
  run = OnTerminal("read-disk A: -o " + Q("ignore.ima") + SimA("m.kvf"));
  ASSERT_TRUE(run->WaitFor(question)) << run->output;
  run->Type("retry");
  ASSERT_TRUE(run->WaitFor(question)) << run->output;
  run->Type("ignore");
  EXPECT_EQ(run->Finish(), 0) << run->output;
  EXPECT_EQ(std::filesystem::file_size(dir / "ignore.ima"), 1474560u);

  // Abort stops the read: no image.
  run = OnTerminal("read-disk A: -o " + Q("abort.ima") + SimA("m.kvf"));
  ASSERT_TRUE(run->WaitFor(question)) << run->output;
  run->Type("abort");
  EXPECT_EQ(run->Finish(), 1) << run->output;
  EXPECT_FALSE(std::filesystem::exists(dir / "abort.ima"));
}

// "Read this damaged floppy and keep what can be read", scripted: each
// answer to the disk error question has its option.
TEST_F(DiskCli, TheDiskErrorQuestionIsAnsweredByItsOption) {
  ASSERT_EQ(Run("sim new " + Q("m.kvf")).exitCode, 0);
  Settings("IgnoreRead=0\nAutoRetry=0\n");
  ASSERT_EQ(Run("sim fault " + Q("m.kvf") + " crc 12/1/5").exitCode, 0);
  struct Case {
    const char* option;
    int exitCode;
    int asked;  // how often the error was told
  } cases[] = {{"--disk-error ignore", 0, 1}, {"--disk-error abort", 1, 1}, {"--disk-error retry:2", 1, 3},
               {"--yes", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::filesystem::remove(dir / "out.ima");
    const CommandResult r = Run("read-disk A: -o " + Q("out.ima") + SimA("m.kvf") + " " + c.option);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::size_t told = 0;
    for (std::size_t at = 0; (at = r.err.find("Error in reading", at)) != std::string::npos; ++at) ++told;
    EXPECT_EQ(told, static_cast<std::size_t>(c.asked)) << r.err;
    EXPECT_EQ(std::filesystem::exists(dir / "out.ima"), c.exitCode == 0);
  }
}

TEST_F(DiskCli, RetrySeesWhatWasDoneToTheVirtualFloppyMeanwhile) {
  ASSERT_EQ(Run("new " + Q("disk.ima")).exitCode, 0);
  WriteFileBytes(dir / "f.txt", std::vector<std::uint8_t>(3000, 'f'));
  ASSERT_EQ(Run("inject " + Q("disk.ima") + " " + Q("f.txt")).exitCode, 0);
  const std::string noFloppy = "There is no floppy in drive [retry/cancel]";

  // The floppy put in (its file made) while the question waits.
  auto run = OnTerminal("write-disk " + Q("disk.ima") + " A:" + SimA("m.kvf"));
  ASSERT_TRUE(run->WaitFor(noFloppy)) << run->output;
  ASSERT_EQ(Run("sim new " + Q("m.kvf")).exitCode, 0);
  run->Type("retry");
  EXPECT_EQ(run->Finish(), 0) << run->output;
  EXPECT_EQ(Run("compare " + Q("disk.ima") + " A:" + SimA("m.kvf")).exitCode, 0);

  // Taken out and put back.
  ASSERT_EQ(Run("sim eject " + Q("m.kvf")).exitCode, 0);
  EXPECT_NE(Run("sim info " + Q("m.kvf")).out.find("in the drive:   no"), std::string::npos);
  EXPECT_NE(Run("drives" + SimA("m.kvf")).out.find("floppy: none"), std::string::npos);
  run = OnTerminal("read-disk A: -o " + Q("back.ima") + SimA("m.kvf"));
  ASSERT_TRUE(run->WaitFor(noFloppy)) << run->output;
  ASSERT_EQ(Run("sim insert " + Q("m.kvf")).exitCode, 0);
  run->Type("retry");
  EXPECT_EQ(run->Finish(), 0) << run->output;
  EXPECT_EQ(ReadFileBytes(dir / "back.ima"), ReadFileBytes(dir / "disk.ima"));

  // The write protection taken off while the question waits.
  ASSERT_EQ(Run("sim protect " + Q("m.kvf") + " on").exitCode, 0);
  EXPECT_NE(Run("drives" + SimA("m.kvf")).out.find("floppy: in, write-protected"), std::string::npos);
  run = OnTerminal("write-disk " + Q("disk.ima") + " A: --format --yes" + SimA("m.kvf"));
  ASSERT_TRUE(run->WaitFor("Diskette is write-protected [retry/cancel]")) << run->output;
  ASSERT_EQ(Run("sim protect " + Q("m.kvf") + " off").exitCode, 0);
  run->Type("retry");
  EXPECT_EQ(run->Finish(), 0) << run->output;
  EXPECT_EQ(Run("compare " + Q("disk.ima") + " A:" + SimA("m.kvf")).exitCode, 0);

  // A disk change set from outside is met at the next access.
  ASSERT_EQ(Run("sim change " + Q("m.kvf")).exitCode, 0);
  EXPECT_NE(Run("sim info " + Q("m.kvf")).out.find("disk change:    reported at the next access"), std::string::npos);
  EXPECT_EQ(Run("read-disk A: -o " + Q("changed.ima") + SimA("m.kvf")).exitCode, 0);
  EXPECT_EQ(Run("sim info " + Q("m.kvf")).out.find("disk change:"), std::string::npos);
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

// Source before destination, drives named A: and B: everywhere, and the
// earlier spellings still taken.
TEST_F(DiskCli, DrivesAreNamedAlikeAndTheSourceComesFirst) {
  ASSERT_EQ(Run("new " + Q("disk.ima") + " -f 720K").exitCode, 0);
  ASSERT_EQ(Run("sim new " + Q("m.kvf") + " -f 1.44M").exitCode, 0);
  CommandResult r = Run("write-disk " + Q("disk.ima") + " A: --reformat --yes" + SimA("m.kvf"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const std::string& read : {"read-disk A: " + Q("back.ima"), "read-disk a " + Q("back.ima"),
                                  "read-disk A: -o " + Q("back.ima"), "read-disk A: --output=" + Q("back.ima")}) {
    std::filesystem::remove(dir / "back.ima");
    r = Run(read + SimA("m.kvf"));
    EXPECT_EQ(r.exitCode, 0) << read << "\n" << r.err;
    EXPECT_EQ(ReadFileBytes(dir / "back.ima"), ReadFileBytes(dir / "disk.ima")) << read;
  }

  // The batch names its floppy source and destination the same way.
  std::filesystem::create_directory(dir / "set");
  r = Run("batch --from-drive A: --count 2 --to-images " + Q("set/R") + " --yes" + SimA("m.kvf"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(dir / "set/R2.IMA"), ReadFileBytes(dir / "disk.ima"));
  ASSERT_EQ(Run("new " + Q("other.ima") + " -f 720K").exitCode, 0);
  ASSERT_EQ(Run("label " + Q("other.ima") + " OTHER").exitCode, 0);
  r = Run("batch --from-images " + Q("other.ima") + " --to-drive a: --reformat --yes" + SimA("m.kvf"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Run("read-disk A: " + Q("third.ima") + SimA("m.kvf")).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / "third.ima"), ReadFileBytes(dir / "other.ima"));

  // write-disk --format and batch --format-disks were the switch now named --reformat.
  r = Run("write-disk " + Q("disk.ima") + " A: --format --yes" + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = Run("batch --from-images " + Q("other.ima") + " --to-floppies --format-disks --yes" + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Run("compare " + Q("other.ima") + " A:" + SimA("m.kvf")).exitCode, 0);
}

// A setting given for one command: it lifts the refusal that names it, and
// the settings file stays as it was.
TEST_F(DiskCli, ASettingGivenForOneCommandLiftsTheRefusalThatNamesIt) {
  Settings("Verify=1\nOnlyStdFmt=TRUE\n");
  const std::vector<std::uint8_t> before = ReadFileBytes(dir / "k.ini");
  ASSERT_EQ(Run("new " + Q("big.ima") + " --format 1.72M").exitCode, 0);
  ASSERT_EQ(Run("sim new " + Q("m.kvf") + " --blank").exitCode, 0);
  CommandResult r = Run("write-disk " + Q("big.ima") + " A: --reformat" + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("The current image format differs from the standard format for this disk drive (the setting "
                       "OnlyStdFmt refuses it; --set OnlyStdFmt=false allows it)\n"),
            std::string::npos)
      << r.err;
  r = Run("write-disk " + Q("big.ima") + " A: --reformat --set OnlyStdFmt=false --set verify=off" + SimA("m.kvf"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // DriveA given as a setting binds the drive as --drive-a does.
  r = Run("read-disk A: " + Q("back.ima") + " --set DriveA=sim:" + Q("m.kvf"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(dir / "back.ima"), ReadFileBytes(dir / "big.ima"));
  EXPECT_EQ(ReadFileBytes(dir / "k.ini"), before);
}

TEST_F(DiskCli, WrongArgumentsAreUsageErrors) {
  const char* wrong[] = {"read-disk",          "read-disk C: -o x.ima", "read-disk A:",  "read-disk A: -o x --truncate --full",
                         "write-disk x.ima",   "write-disk x.ima Q:",   "compare A:",    "sim",
                         "sim new",            "sim protect m.kvf maybe", "sim new m.kvf --type 3M",
                         "sim new m.kvf --blank --type 720K", "drives extra", "sim fault m.kvf crc",
                         "sim fault m.kvf dust 1/0", "sim fault m.kvf crc 1", "sim fault m.kvf crc 1/0/2/3",
                         "sim fault m.kvf crc 1/x", "sim fault m.kvf crc 300/0", "sim fault m.kvf crc 1/0 --times 0",
                         "sim eject m.kvf --times 2", "sim change", "sim protect m.kvf on --blank",
                         "read-disk A: x.ima y.ima", "read-disk x.ima A:", "sim new m.kvf -f 3M"};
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
