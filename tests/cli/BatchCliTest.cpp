// kavornix-cli batch: packing, lists, extraction and listing as a user runs them.

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

std::string Text(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void Put(const std::string& path, std::size_t size, char fill) {
  fs::create_directories(fs::path(path).parent_path());
  WriteFileBytes(path, std::vector<std::uint8_t>(size, static_cast<std::uint8_t>(fill)));
}

class BatchCli : public testing::Test {
protected:
  void SetUp() override {
    Put(dir / "tree/a.bin", 900000, 'a');
    Put(dir / "tree/sub/b.bin", 900000, 'b');
    Put(dir / "tree/sub/c.txt", 12, 'c');
    fs::create_directories(dir / "out");
  }
  std::string Q(const std::string& name) const { return ShellQuote(dir / name); }
  TempDir dir;
};

TEST_F(BatchCli, PackListExtractAndListAgain) {
  CommandResult r = Cli("batch --from-dir " + Q("tree") + " --to-images " + Q("out/DISK1") + " --list " +
                        Q("out/set.kvl") + " --comment 'Two disks'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "out/DISK1.IMA"));
  EXPECT_TRUE(fs::exists(dir / "out/DISK2.IMA"));
  EXPECT_FALSE(fs::exists(dir / "out/DISK3.IMA"));
  EXPECT_EQ(Text(dir / "out/set.kvl"), "[Image]\r\n" + dir / "out/DISK1.IMA" + "\r\n" + dir / "out/DISK2.IMA" +
                                           "\r\n\r\n[Comment]\r\nTwo disks\r\n");
  if (HaveProgram("fsck.fat")) {
    for (const char* image : {"out/DISK1.IMA", "out/DISK2.IMA"})
      EXPECT_EQ(RunCommand("fsck.fat -n " + Q(image)).exitCode, 0) << image;
  }

  r = Cli("batch --from-list " + Q("out/set.kvl") + " --to-dir " + Q("back"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(dir / "back/a.bin"), ReadFileBytes(dir / "tree/a.bin"));
  EXPECT_EQ(ReadFileBytes(dir / "back/sub/b.bin"), ReadFileBytes(dir / "tree/sub/b.bin"));
  EXPECT_EQ(Text(dir / "back/sub/c.txt"), "cccccccccccc");

  r = Cli("batch --from-images " + Q("out/DISK1.IMA") + " --series --to-dir " + Q("each") + " --increment");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "each/a.bin"));
  EXPECT_TRUE(fs::exists(dir / "each2/sub/b.bin"));

  r = Cli("batch --from-images " + Q("out/DISK1.IMA") + " " + Q("out/DISK2.IMA") + " --list-only");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Image " + dir / "out/DISK1.IMA\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Image " + dir / "out/DISK2.IMA\n"), std::string::npos) << r.out;
  std::vector<std::string> entries;
  for (const std::string& e : ParseLs(r.out)) entries.push_back(e.substr(0, e.rfind('|')));
  EXPECT_EQ(entries, (std::vector<std::string>{"/SUB|B.BIN|900000", "/SUB|C.TXT|12", "/|A.BIN|900000",
                                               "/|SUB|<DIR>"}));
}

TEST_F(BatchCli, ListingMatchesMdir) {
  REQUIRE_PROGRAMS("mdir");
  ASSERT_EQ(Cli("batch --from-dir " + Q("tree") + " --to-images " + Q("out/D1")).exitCode, 0);
  for (const char* image : {"out/D1.IMA", "out/D2.IMA"}) {
    SCOPED_TRACE(image);
    const CommandResult ours = Cli("batch --from-images " + Q(image) + " --list-only");
    const CommandResult mdir = RunCommand("mdir -/ -a -i " + Q(image) + " ::/");
    ASSERT_EQ(ours.exitCode, 0);
    ASSERT_EQ(mdir.exitCode, 0) << mdir.err;
    EXPECT_EQ(ParseLs(ours.out), ParseMdir(mdir.out));
  }
}

TEST_F(BatchCli, ExistingTargetsNeedAYes) {
  WriteFileBytes(dir / "out/DISK1.IMA", {'o', 'l', 'd'});
  CommandResult r = Cli("batch --from-dir " + Q("tree") + " --to-images " + Q("out/DISK1"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("already exist"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Batch stopped : No target"), std::string::npos) << r.err;
  EXPECT_EQ(Text(dir / "out/DISK1.IMA"), "old");

  r = Cli("batch --yes --from-dir " + Q("tree") + " --to-images " + Q("out/DISK1"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(fs::file_size(dir / "out/DISK1.IMA"), 1474560u);
}

TEST_F(BatchCli, FailuresGiveExitOne) {
  Put(dir / "tree2/huge.bin", 2000000, 'h');
  Put(dir / "tree2/small.txt", 10, 's');
  WriteFileBytes(dir / "notes.txt", {'h', 'i', '\n'});
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--yes --from-dir " + Q("tree2") + " --to-images " + Q("out/T1"), "huge.bin cannot be injected"},
      {"--from-dir " + Q("missing") + " --to-images " + Q("out/M1"), "no directory"},
      {"--from-list " + Q("notes.txt") + " --to-dir " + Q("x"), "Error reading file"},
      {"--from-list " + Q("none.kvl") + " --to-dir " + Q("x"), "Error reading file"},
      {"--from-images " + Q("none.ima") + " --to-dir " + Q("x"), "no image file"},
      {"--from-images " + Q("notes.txt") + " --to-dir " + Q("x"), "Error reading file"},
  };
  for (const Case& c : cases) {
    const CommandResult r = Cli("batch " + c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
  EXPECT_TRUE(fs::exists(dir / "out/T1.IMA")) << "the rest of the tree was still packed";
}

TEST_F(BatchCli, FloppiesThroughAVirtualDrive) {
  // The settings and the default virtual medium stay inside the test.
  auto run = [this](const std::string& args) {
    return RunCommand("KAVORNIX_SETTINGS=" + Q("k.ini") + " XDG_DATA_HOME=" + Q("data") + " " +
                      ShellQuote(KAVORNIX_CLI) + " batch " + args);
  };
  ASSERT_EQ(Cli("batch --from-dir " + Q("tree") + " --to-images " + Q("out/DISK1")).exitCode, 0);
  ASSERT_EQ(Cli("sim new " + Q("m.kvf") + " --blank").exitCode, 0);
  const std::string drive = " --drive-b sim:" + Q("m.kvf");

  CommandResult r = run("--from-images " + Q("out/DISK1.IMA") + " --to-floppies --drive B: --format-disks" + drive);
  EXPECT_EQ(r.exitCode, 1) << "nobody to insert the floppy";
  EXPECT_NE(r.err.find("Insert floppy n° 1 to write"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Batch stopped : No target"), std::string::npos) << r.err;

  r = run("--yes --from-images " + Q("out/DISK1.IMA") + " --to-floppies --drive B: --format-disks" + drive);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  fs::create_directories(dir / "back");
  r = run("--yes --from-floppies 2 --drive B: --to-images " + Q("back/R1") + " --list " + Q("back/r.kvl") + drive);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(dir / "back/R1.IMA"), ReadFileBytes(dir / "out/DISK1.IMA"));
  EXPECT_EQ(ReadFileBytes(dir / "back/R2.IMA"), ReadFileBytes(dir / "out/DISK1.IMA")) << "the same floppy twice";
  r = run("--yes --from-floppies 1 --drive B: --list-only" + drive);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("a.bin            900000"), std::string::npos) << r.out;

  // Each kind of question has its own answer: the floppies are ready, but
  // an existing image is kept unless its own answer says otherwise.
  WriteFileBytes(dir / "back/K1.IMA", {'o', 'l', 'd'});
  r = run("--insert ready --from-floppies 1 --drive B: --to-images " + Q("back/K1") + drive);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Text(dir / "back/K1.IMA"), "old");
  r = run("--insert ready --overwrite yes --from-floppies 1 --drive B: --to-images " + Q("back/K1") + drive);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(dir / "back/K1.IMA"), ReadFileBytes(dir / "out/DISK1.IMA"));
}

TEST_F(BatchCli, WrongArgumentsGiveExitTwo) {
  const std::string from = " --from-dir " + Q("tree");
  const std::string to = " --to-images " + Q("out/X");
  const std::string cases[] = {
      "",
      to,
      from,
      from + " --from-list a.kvl" + to,
      from + " --list-only" + to,
      " --from-floppies 0" + to,
      " --from-floppies two" + to,
      " --from-floppies 2 --drive C:" + to,
      " --from-floppies 2 --drive A: --to-floppies",
      from + " --to-dir x --increment",
      from + " --max 3" + to,
      from + " --format 1.3M" + to,
      from + to + " --comment hello",
      from + " --series" + to,
      from + " --to-dir x --overwrite maybe",
      from + " extra" + to,
      " --from-images" + to,
      " --from-drive C:" + to,
      " --from-drive A: --count 0" + to,
      " --from-drive A: --count 2 --from-floppies 2" + to,
      " --from-drive A: --drive B:" + to,
      from + " --count 2" + to,
      from + to + " --reformat",
      from + " --to-drive A: --to-dir x --drive B:",
  };
  for (const std::string& args : cases) {
    const CommandResult r = Cli("batch" + args);
    EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.err;
    EXPECT_TRUE(r.err.ends_with("\nsee 'kavornix-cli help batch'\n")) << args << "\n" << r.err;
  }
}

TEST_F(BatchCli, IncrementedDirectoriesWithAMaximum) {
  for (const char* d : {"set", "set2", "set3"}) Put(dir / (std::string(d) + "/" + d + ".txt"), 5, 'x');
  const CommandResult r =
      Cli("batch --from-dir " + Q("set") + " --increment-from --max 1 --to-dir " + Q("back") + " --increment-to");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "back/set.txt"));
  EXPECT_TRUE(fs::exists(dir / "back2/set2.txt"));
  EXPECT_FALSE(fs::exists(dir / "back3"));
}

}  // namespace
}  // namespace kvx::test
