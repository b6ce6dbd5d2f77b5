// Questions, answers and interrupts of the command-line tool: nothing is
// replaced without an answer, every file left out is named, an interrupt
// stops at a safe point and leaves no partial file.

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

std::string Q(const std::string& text) { return ShellQuote(text); }

// The tool run on a terminal of its own: once its output shows `prompt`,
// `interrupt` is done (a key typed, a signal sent). Returns the exit status
// (128 + signal when it died of one) and what it printed.
struct TerminalRun {
  int exitCode = -1;
  std::string output;
};
TerminalRun RunOnTerminal(const std::vector<std::string>& args, const std::string& prompt,
                          const std::function<void(int master, pid_t child)>& interrupt) {
  TerminalRun run;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(KAVORNIX_CLI)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KAVORNIX_CLI, argv.data());
    _exit(127);
  }
  bool interrupted = false;
  for (int waited = 0; waited < 300;) {  // at most 30 s
    pollfd in{master, POLLIN, 0};
    if (poll(&in, 1, 100) <= 0) {
      ++waited;
      continue;
    }
    char buffer[512];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
    if (!interrupted && run.output.find(prompt) != std::string::npos) {
      interrupted = true;
      interrupt(master, child);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::vector<std::string> HiddenFiles(const std::string& dir) {
  std::vector<std::string> hidden;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') hidden.push_back(e.path().string());
  return hidden;
}

std::string MakeImage(const TempDir& dir, const std::string& name, const std::string& content) {
  const std::string img = dir / name;
  WriteFileBytes(dir / "file.txt", std::vector<std::uint8_t>(content.begin(), content.end()));
  EXPECT_EQ(Cli("new " + Q(img)).exitCode, 0);
  EXPECT_EQ(Cli("inject " + Q(img) + " " + Q(dir / "file.txt")).exitCode, 0);
  fs::remove(dir / "file.txt");
  return img;
}

TEST(Interrupts, CtrlCInABatchKeepsTheListTrueAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::vector<std::string> args = {"batch", "--from-images"};
  for (int i = 1; i <= 3; ++i) args.push_back(MakeImage(dir, "IN" + std::to_string(i) + ".IMA", "image"));
  fs::create_directory(dir / "set");
  WriteFileBytes(dir / "set/DISK2.IMA", {'o', 'l', 'd'});
  for (const char* a : {"--to-images"}) args.push_back(a);
  args.push_back(dir / "set/DISK1");
  args.push_back("--list");
  args.push_back(dir / "set/set.kvl");
  const TerminalRun run = RunOnTerminal(args, "Replace existing file", [](int master, pid_t) {
    write(master, "\x03", 1);  // Ctrl+C typed at the question
  });
  EXPECT_EQ(run.exitCode, 130) << run.output;
  EXPECT_NE(run.output.find("interrupted"), std::string::npos) << run.output;
  const auto list = ReadFileBytes(dir / "set/set.kvl");
  EXPECT_EQ(std::string(list.begin(), list.end()), "[Image]\r\n" + (dir / "set/DISK1.IMA") + "\r\n")
      << "the list names exactly the images saved";
  EXPECT_EQ(ReadFileBytes(dir / "set/DISK2.IMA"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_FALSE(fs::exists(dir / "set/DISK3.IMA"));
  EXPECT_TRUE(HiddenFiles(dir / "set").empty());
}

// The tool with a signal raised in the middle of writing a file whose name
// holds `file`.
CommandResult CliInterrupted(const std::string& args, const std::string& file, int signal) {
  return RunCommand("KAVORNIX_TEST_SIGNAL_FILE=" + Q(file) + " KAVORNIX_TEST_SIGNAL=" + std::to_string(signal) +
                    " LD_PRELOAD=" + Q(KAVORNIX_INTERRUPT_SHIM) + " " + Q(KAVORNIX_CLI) + " " + args);
}

TEST(Interrupts, SigtermInTheMiddleOfAnExtractedFileLeavesNoPartOfIt) {
  TempDir dir;
  const std::string img = dir / "x.ima";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  fs::create_directories(dir / "host/d");
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    WriteFileBytes(dir / "host/d" + "/" + name, std::vector<std::uint8_t>(300000, static_cast<std::uint8_t>(name[0])));
  ASSERT_EQ(Cli("inject " + Q(img) + " " + Q(dir / "host/d")).exitCode, 0);
  fs::create_directory(dir / "out");
  const CommandResult r = CliInterrupted("extract " + Q(img) + " -d " + Q(dir / "out"), "b.txt", SIGTERM);
  EXPECT_EQ(r.exitCode, 143) << r.err;
  EXPECT_EQ(ReadFileBytes(dir / "out/d/a.txt"), std::vector<std::uint8_t>(300000, 'a'));
  // The file being written when the signal came is whole or absent.
  if (fs::exists(dir / "out/d/b.txt")) EXPECT_EQ(ReadFileBytes(dir / "out/d/b.txt"), std::vector<std::uint8_t>(300000, 'b'));
  EXPECT_FALSE(fs::exists(dir / "out/d/c.txt")) << "nothing begun after the interrupt";
  EXPECT_TRUE(HiddenFiles(dir / "out").empty());
}

TEST(Interrupts, SigintWhileAnImageOfASetIsSavedLeavesNoTemporaryFile) {
  TempDir dir;
  fs::create_directories(dir / "tree");
  for (int i = 0; i < 4; ++i)
    WriteFileBytes(dir / "tree" + "/f" + std::to_string(i) + ".bin", std::vector<std::uint8_t>(1000000, 'x'));
  fs::create_directory(dir / "set");
  const CommandResult r = CliInterrupted("batch --from-dir " + Q(dir / "tree") + " --to-images " +
                                             Q(dir / "set/DISK1") + " --list " + Q(dir / "set/set.kvl"),
                                         "DISK2.IMA", SIGINT);
  EXPECT_EQ(r.exitCode, 130) << r.err;
  EXPECT_TRUE(HiddenFiles(dir / "set").empty());
  std::string expected = "[Image]\r\n";
  for (const char* name : {"DISK1.IMA", "DISK2.IMA", "DISK3.IMA", "DISK4.IMA"})
    if (fs::exists(dir / "set" + "/" + name)) expected += (dir / "set") + "/" + name + "\r\n";
  const auto list = ReadFileBytes(dir / "set/set.kvl");
  EXPECT_EQ(std::string(list.begin(), list.end()), expected) << "the list names exactly the images saved";
  EXPECT_FALSE(fs::exists(dir / "set/DISK4.IMA")) << "the run stopped";
}

// Whatever the answers, every file that is not copied is named with its cause.
TEST(Answers, FilesLeftOutAreNamedWhateverTheAnswers) {
  REQUIRE_PROGRAMS("mtype");
  TempDir dir;
  const std::string img = dir / "a.ima";
  ASSERT_EQ(Cli("new " + Q(img)).exitCode, 0);
  WriteFileBytes(dir / "good.txt", {'g'});
  CommandResult r = Cli("inject " + Q(img) + " " + Q(dir / "missing.txt") + " " + Q(dir / "good.txt") + " --yes");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("The file " + (dir / "missing.txt") + " cannot be injected: No such file or directory"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(RunCommand("mtype -i " + Q(img) + " ::/GOOD.TXT").out, "g") << "the rest went on";

  // A file whose chain loops, among good ones.
  WriteFileBytes(dir / "loop.bin", std::vector<std::uint8_t>(1500, 'l'));
  ASSERT_EQ(Cli("inject " + Q(img) + " " + Q(dir / "loop.bin")).exitCode, 0);
  const auto bytes = ReadFileBytes(img);
  std::vector<std::uint8_t> patched = bytes;
  // LOOP.BIN holds clusters 3, 4, 5: 4 points back at 3.
  patched[512 + 6] = 0x03;
  patched[512 + 7] = static_cast<std::uint8_t>(patched[512 + 7] & 0xF0);
  WriteFileBytes(img, patched);
  fs::create_directory(dir / "out");
  r = Cli("extract " + Q(img) + " -d " + Q(dir / "out") + " --all");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("The image is damaged: the clusters of \\loop.bin do not form a sound chain"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(dir / "out/good.txt"));
  EXPECT_FALSE(fs::exists(dir / "out/loop.bin"));
}

// Every command that writes a new host file asks before it replaces one.
TEST(Answers, ExistingHostFilesAreReplacedOnlyWhenAsked) {
  TempDir dir;
  const std::string img = MakeImage(dir, "src.ima", "content");
  ASSERT_EQ(Cli("sim new " + Q(dir / "v.flp") + " --type 1.44M").exitCode, 0);
  ASSERT_EQ(Cli("write-disk " + Q(img) + " A: --drive-a sim:" + Q(dir / "v.flp") + " --yes").exitCode, 0);
  const std::string out = dir / "out.ima";
  const std::vector<std::string> commands = {
      "read-disk A: -o " + Q(out) + " --drive-a sim:" + Q(dir / "v.flp"),
      "copy " + Q(img) + " " + Q(out),
      "convert " + Q(img) + " --format 720K -o " + Q(out),
      "defrag " + Q(img) + " -o " + Q(out),
      "new " + Q(out),
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    WriteFileBytes(out, {'k', 'e', 'e', 'p'});
    CommandResult r = Cli(command);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("exists (use --force to replace it)"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(out), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    r = Cli(command + " --force");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GT(fs::file_size(out), 4u);
  }
}

TEST(Answers, TheOutputFileIsWrittenEvenWhenNothingChanged) {
  TempDir dir;
  const std::string img = MakeImage(dir, "a.ima", "same");
  WriteFileBytes(dir / "file.txt", {'n', 'e', 'w'});
  const CommandResult r = Cli("inject " + Q(img) + " " + Q(dir / "file.txt") + " -o " + Q(dir / "b.ima") +
                              " --replace no");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(fs::exists(dir / "b.ima"));
  EXPECT_EQ(ReadFileBytes(dir / "b.ima"), ReadFileBytes(img));
}

}  // namespace
}  // namespace kvx::test
