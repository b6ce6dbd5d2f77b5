// What the command-line tool flushes to the disk, and when: a save flushes
// its data before it takes the old file's place, a batch flushes the files
// it wrote and their directory, and nothing else is waited for.

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

std::string Q(const std::string& text) { return ShellQuote(text); }

struct Recorded {
  CommandResult run;
  std::vector<std::string> calls;  // flushes and renames, in order
};

// The tool with its flushes and renames recorded (support/shim/RecordSyncs.cpp).
Recorded CliRecorded(const std::string& args, const std::string& log) {
  fs::remove(log);
  Recorded r;
  r.run = RunCommand("KAVORNIX_TEST_SYNC_LOG=" + Q(log) + " LD_PRELOAD=" + Q(KAVORNIX_SYNC_SHIM) + " " +
                     Q(KAVORNIX_CLI) + " " + args);
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) r.calls.push_back(line);
  return r;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class Durability : public testing::Test {
protected:
  void SetUp() override {
    // Paths as the file system names them, as the recorder sees them.
    root = fs::canonical(dir.path()).string();
    log = root + "/syncs.log";
    WriteFileBytes(root + "/a.txt", std::vector<std::uint8_t>(3000, 'a'));
  }
  TempDir dir;
  std::string root, log;
};

TEST_F(Durability, ASaveFlushesItsDataBeforeTheNewFileTakesTheOldOnesPlace) {
  const std::string img = root + "/x.ima";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  const Recorded r = CliRecorded("inject " + Q(img) + " " + Q(root + "/a.txt"), log);
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  ASSERT_EQ(r.calls.size(), 2u) << "one flush of the data (not of metadata the rename writes), one rename";
  ASSERT_TRUE(StartsWith(r.calls[0], "fdatasync " + root + "/.x.ima.")) << r.calls[0];
  const std::string temp = r.calls[0].substr(std::string("fdatasync ").size());
  EXPECT_EQ(r.calls[1], "rename " + temp + " " + img);
}

TEST_F(Durability, ASaveInPlaceFlushesTheFileAndNothingThatIsThrownAway) {
  const std::string img = root + "/x.ima";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  fs::create_hard_link(img, root + "/other-name.ima");  // a rename would part the two names
  const Recorded r = CliRecorded("inject " + Q(img) + " " + Q(root + "/a.txt"), log);
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  EXPECT_EQ(r.calls, std::vector<std::string>{"fdatasync " + img})
      << "the staged copy and the copy of the old content are not flushed: they are thrown away";
  EXPECT_EQ(ReadFileBytes(root + "/other-name.ima"), ReadFileBytes(img));
}

TEST_F(Durability, PackingFlushesItsImagesItsListAndTheirDirectoryOnly) {
  fs::create_directories(root + "/host");
  fs::create_directories(root + "/set");
  for (const char* name : {"one.bin", "two.bin", "three.bin"})
    WriteFileBytes(root + "/host/" + name, std::vector<std::uint8_t>(600000, static_cast<std::uint8_t>(name[1])));
  const std::string set = root + "/set";
  const std::string args = "batch --from-dir " + Q(root + "/host") + " --to-images " + Q(set + "/DISK1") +
                           " --list " + Q(set + "/set.kvl");
  const std::vector<std::string> flushes{"fdatasync " + set + "/DISK1.IMA", "fdatasync " + set + "/DISK2.IMA",
                                         "fdatasync " + set + "/set.kvl", "fsync " + set};

  // New images are flushed together at the end, after their renames.
  Recorded r = CliRecorded(args, log);
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  ASSERT_TRUE(fs::exists(set + "/DISK2.IMA"));
  ASSERT_FALSE(fs::exists(set + "/DISK3.IMA"));
  ASSERT_EQ(r.calls.size(), 6u) << testing::PrintToString(r.calls);
  EXPECT_TRUE(StartsWith(r.calls[0], "rename " + set + "/.DISK1.IMA.")) << r.calls[0];
  EXPECT_TRUE(StartsWith(r.calls[1], "rename " + set + "/.DISK2.IMA.")) << r.calls[1];
  EXPECT_EQ(std::vector<std::string>(r.calls.begin() + 2, r.calls.end()), flushes)
      << "no sync of the whole file system";

  // Replaced images are flushed each before the rename, as any save over a file.
  r = CliRecorded(args + " --force", log);
  ASSERT_EQ(r.run.exitCode, 0) << r.run.err;
  ASSERT_EQ(r.calls.size(), 8u) << testing::PrintToString(r.calls);
  for (int i : {0, 2}) {
    const std::string image = set + (i == 0 ? "/DISK1.IMA" : "/DISK2.IMA");
    ASSERT_TRUE(StartsWith(r.calls[i], "fdatasync " + set + "/." + image.substr(set.size() + 1) + "."))
        << r.calls[i];
    EXPECT_EQ(r.calls[i + 1], "rename " + r.calls[i].substr(std::string("fdatasync ").size()) + " " + image);
  }
  EXPECT_EQ(std::vector<std::string>(r.calls.begin() + 4, r.calls.end()), flushes);
}

}  // namespace
}  // namespace kvx::test
