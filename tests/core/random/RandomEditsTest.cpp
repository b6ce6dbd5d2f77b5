// Random sequences of edits on every format, with short, long, mixed-case and
// accented names, checked after each step against a model of the expected
// tree and against fsck.fat (and mtools every tenth step). KAVORNIX_RANDOM_STEPS sets
// the steps per format (a longer run: KAVORNIX_RANDOM_STEPS=500).

#include "image/ConvertImage.h"
#include "image/FormatTable.h"
#include "image/ImageEdits.h"
#include "image/ImageStore.h"
#include "image/Inject.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>

namespace kvx {
namespace {

// Path ("GAMES/Long File Name/board.dat") -> content, by the names on the
// host; directories have none.
using Model = std::map<std::string, std::optional<std::string>>;

std::string Parent(const std::string& path) {
  const auto cut = path.rfind('/');
  return cut == std::string::npos ? "" : path.substr(0, cut);
}

bool EnterPath(FatVolume& image, const std::string& dir) {
  image.ChangeDirectory(DirectoryMove::Root);
  std::size_t start = 0;
  while (start < dir.size()) {
    const std::size_t end = dir.find('/', start);
    const std::string part = dir.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!image.ChangeDirectoryByName(part)) return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

// What the image holds, in the model's form.
void Walk(FatVolume& image, const NodeArray& nodes, const std::string& prefix, Model& out) {
  for (const DirNode& n : nodes) {
    if (n.IsDot() || n.IsDotDot()) continue;
    const std::string name = image.NameOnHost(n);
    const std::string path = prefix.empty() ? name : prefix + "/" + name;
    if (n.IsDirectory()) {
      out[path] = std::nullopt;
      if (n.children) Walk(image, *n.children, path, out);
      continue;
    }
    std::string content;
    if (n.size > 0) {
      std::uint32_t length = n.size;
      std::vector<std::uint8_t> bytes;
      EXPECT_TRUE(image.ReadChain(n.cluster, length, bytes)) << path;
      content.assign(bytes.begin(), bytes.end());
    }
    out[path] = content;
  }
}

class RandomEdits : public testing::TestWithParam<std::size_t> {
protected:
  std::string RandomName(bool withExtension) {
    // No two names differ only in case: FAT would take them for one file.
    static const char* stems[] = {"A",     "README",         "DATA",   "GAME",       "X1",
                                  "NOTES", "Long File Name", "résumé", "Mixed Case", "x.tar"};
    static const char* exts[] = {"TXT", "BIN", "DAT", "C", "html", "Old"};
    const std::size_t stem = random() % std::size(stems);
    std::string name = stems[stem];
    if (random() % 2) name += std::to_string(random() % 20);
    if (stem < 5 && name.size() > 8) name.resize(8);
    if (withExtension && random() % 4) name += std::string(".") + exts[random() % std::size(exts)];
    return name;
  }
  std::vector<std::string> Paths(bool directories) const {
    std::vector<std::string> out;
    for (const auto& [path, content] : model)
      if (content.has_value() != directories) out.push_back(path);
    return out;
  }
  std::string RandomDirectory() {
    auto dirs = Paths(true);
    dirs.push_back("");
    return dirs[random() % dirs.size()];
  }
  bool EmptyDirectory(const std::string& dir) const {
    for (const auto& entry : model)
      if (Parent(entry.first) == dir) return false;
    return true;
  }

  void Step(std::string& what) {
    const int op = static_cast<int>(random() % 100);
    if (op < 45) {  // inject a file, sometimes over an existing one
      const std::string dir = RandomDirectory();
      const std::string name = RandomName(true);
      const std::size_t size = random() % 10 == 0 ? random() % 300000 : random() % 5000;
      std::string content(size, '\0');
      for (char& c : content) c = static_cast<char>(random());
      const std::string host = scratch / name;
      test::WriteFileBytes(host, std::vector<std::uint8_t>(content.begin(), content.end()));
      what = "inject " + dir + "/" + name + " (" + std::to_string(size) + " bytes)";
      ASSERT_TRUE(EnterPath(*image, dir));
      const std::string path = dir.empty() ? name : dir + "/" + name;
      if (model.count(path) && !model[path].has_value()) return;  // a directory of that name
      TransferRun run{ui};
      bool ask = false;
      ui.answers.push_back(Answer::Ok);  // go on after a full image
      InjectHostFile(run, *image, host, ask);
      ui.answers.clear();
      if (run.done == 1) model[path] = content;
      else if (model.count(path)) model.erase(path);  // replacing deletes first; a failed file leaves neither
    } else if (op < 65) {
      const auto files = Paths(false);
      if (files.empty()) return;
      const std::string path = files[random() % files.size()];
      what = "delete " + path;
      ASSERT_TRUE(EnterPath(*image, Parent(path)));
      ASSERT_TRUE(DeleteByHostName(*image, path.substr(path.rfind('/') + 1))) << what;
      model.erase(path);
    } else if (op < 78) {
      const std::string dir = RandomDirectory();
      const std::string name = RandomName(false);
      const std::string path = dir.empty() ? name : dir + "/" + name;
      what = "mkdir " + path;
      ASSERT_TRUE(EnterPath(*image, dir));
      const bool made = MakeDirectory(*image, name).ok();
      EXPECT_EQ(made, !model.count(path) && made) << what;
      if (made) model[path] = std::nullopt;
    } else if (op < 84) {
      std::vector<std::string> empty;
      for (const auto& d : Paths(true))
        if (EmptyDirectory(d)) empty.push_back(d);
      if (empty.empty()) return;
      const std::string path = empty[random() % empty.size()];
      what = "rmdir " + path;
      ASSERT_TRUE(EnterPath(*image, Parent(path)));
      ASSERT_TRUE(DeleteByHostName(*image, path.substr(path.rfind('/') + 1))) << what;
      model.erase(path);
    } else if (op < 90) {
      const bool clear = random() % 3 == 0;
      const std::string text = "VOL" + std::to_string(random() % 1000);
      what = clear ? "label clear" : "label " + text;
      ASSERT_TRUE(SetVolumeLabel(*image, clear ? std::nullopt : std::optional<std::string>(text))) << what;
    } else {
      const bool change = op >= 95;
      const std::size_t row = random() % kChoiceRowCount;
      what = change ? "convert to " + std::string(FormatTable[row].choiceText) : "defragment";
      auto rebuilt = std::make_unique<ImageStore>(&ui);
      if (ConvertImage(*image, *rebuilt, change, row)) image = std::move(rebuilt);
    }
  }

  void Check(const std::string& what, int step) {
    Model seen;
    ASSERT_TRUE(image->EnsureTree()) << what;
    Walk(*image, *image->rootNodes, "", seen);
    ASSERT_EQ(seen.size(), model.size()) << "step " << step << ": " << what;
    for (const auto& [path, content] : model) {
      ASSERT_TRUE(seen.count(path)) << "step " << step << ": " << what << ": missing " << path;
      ASSERT_EQ(seen[path].has_value(), content.has_value()) << path;
      if (content) {
        ASSERT_TRUE(*seen[path] == *content) << "step " << step << ": " << what << ": content of " << path;
      }
    }
    const std::string file = scratch / "check.ima";
    ASSERT_TRUE(SaveImageFile(ui, file, false, *image));
    const auto fsck = test::RunCommand("fsck.fat -n " + test::ShellQuote(file));
    ASSERT_EQ(fsck.exitCode, 0) << "step " << step << ": " << what << "\n" << fsck.out << fsck.err;
    if (step % 10 == 9 && haveMcopy) CheckWithMcopy(file, what, step);
  }

  // mtools must read back every file as the model holds it.
  void CheckWithMcopy(const std::string& file, const std::string& what, int step) {
    const std::string out = scratch / ("mcopy" + std::to_string(step));
    const auto r = test::RunCommand("mkdir " + test::ShellQuote(out) + " && mcopy -s -n -i " + test::ShellQuote(file) +
                                    " ::/ " + test::ShellQuote(out));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const auto& [path, content] : model) {
      if (!content) continue;
      const auto bytes = test::ReadFileBytes(out + "/" + path);
      ASSERT_TRUE(std::string(bytes.begin(), bytes.end()) == *content)
          << "step " << step << ": " << what << ": mcopy reads " << path << " differently";
    }
    std::filesystem::remove_all(out);
  }

  std::mt19937 random{static_cast<std::uint32_t>(7919 * (GetParam() + 1))};
  test::TempDir scratch;
  test::ScriptedUserInterface ui;
  std::unique_ptr<ImageStore> image = std::make_unique<ImageStore>(&ui);
  Model model;
  bool haveMcopy = test::HaveProgram("mcopy");
};

TEST_P(RandomEdits, TreeAndPeerAgreeAfterEveryStep) {
  if (!test::HaveProgram("fsck.fat")) GTEST_SKIP() << "fsck.fat is not installed";
  const char* steps = std::getenv("KAVORNIX_RANDOM_STEPS");
  const int stepCount = steps ? std::atoi(steps) : 40;
  ASSERT_TRUE(CreateEmptyImage(*image, GetParam()));
  for (int step = 0; step < stepCount; ++step) {
    std::string what;
    Step(what);
    if (HasFatalFailure()) return;
    Check(what, step);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, RandomEdits, testing::Range<std::size_t>(0, kChoiceRowCount));

}  // namespace
}  // namespace kvx
