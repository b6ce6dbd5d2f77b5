// Output for scripts and people: --json, compare's exit status, progress
// on a terminal only, batch summaries, virtual floppies from and to images.

#include "CliSupport.h"
#include "TerminalRun.h"

#include "DirectoryListing.h"
#include "JsonOutput.h"
#include "TerminalProgress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;
using cli::Json;

class ScriptOutput : public testing::Test {
protected:
  // The tool with its settings and data directories inside the test's own.
  std::string Env() const {
    return "KAVORNIX_SETTINGS=" + ShellQuote(dir / "k.ini") + " XDG_DATA_HOME=" + ShellQuote(dir / "data") + " ";
  }
  CommandResult Run(const std::string& args) { return RunCommand(Env() + ShellQuote(KAVORNIX_CLI) + " " + args); }
  std::unique_ptr<TerminalRun> OnTerminal(const std::string& args) {
    return std::make_unique<TerminalRun>("exec env " + Env() + ShellQuote(KAVORNIX_CLI) + " " + args);
  }
  Json RunJson(const std::string& args) {
    const CommandResult r = Run(args + " --json");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const Json document = Json::parse(r.out, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << r.out;
    EXPECT_EQ(document.value("version", 0), cli::kJsonVersion);
    return document;
  }
  std::string Q(const std::string& name) const { return ShellQuote(dir / name); }
  void Put(const std::string& name, std::size_t size, char fill) {
    fs::create_directories(fs::path(dir / name).parent_path());
    WriteFileBytes(dir / name, std::vector<std::uint8_t>(size, static_cast<std::uint8_t>(fill)));
  }
  // A 720K image with a long-named file, a directory and a file in it, a label.
  void MakeImage(const std::string& name) {
    ASSERT_EQ(Run("new " + Q(name) + " --format 720K").exitCode, 0);
    Put("in/Annual Report.txt", 3000, 'r');
    Put("in/GAMES/DOOM.EXE", 5000, 'd');
    ASSERT_EQ(Run("inject " + Q(name) + " " + Q("in/Annual Report.txt") + " " + Q("in/GAMES")).exitCode, 0);
    ASSERT_EQ(Run("label " + Q(name) + " BACKUP").exitCode, 0);
  }
  TempDir dir;
};

// --- the pieces, without a process ---

TEST(TerminalProgressText, ShowsPlaceOperationAmountAndRate) {
  struct Case {
    cli::ProgressState state;
    std::size_t width;
    std::string expected;
  };
  const Case cases[] = {
      {{.caption = "Reading disk", .percent = 0}, 80, "Reading disk 0 %"},
      {{.place = "floppy 2 of 3", .caption = "Reading disk", .line = "Drive A:", .percent = 50,
        .totalBytes = 1474560, .seconds = 8},
       80,
       "floppy 2 of 3: Reading disk (Drive A:) 50 %, 720 KB at 90 KB/s"},
      // Before a second has passed there is no rate to tell.
      {{.caption = "Writing disk", .percent = 10, .totalBytes = 10240, .seconds = 0.5}, 80,
       "Writing disk 10 %, 1.0 KB"},
      {{.caption = "Extracting", .file = "ÄÖÜ.TXT", .percent = 7}, 14, "Extracting ÄÖÜ"},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::ProgressText(c.state, c.width), c.expected);
}

TEST(TerminalProgressText, HumanBytes) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 B"},         {1023, "1023 B"},         {1024, "1.0 KB"},         {368640, "360 KB"},
      {1474560, "1.4 MB"}, {1073741824, "1.0 GB"}, {5ull << 40, "5.0 TB"}, {5000ull << 40, "5000 TB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(cli::HumanBytes(bytes), text) << bytes;
  EXPECT_EQ(cli::HumanRate(1000, 0.9), "");
  EXPECT_EQ(cli::HumanRate(2048, 2), "1.0 KB/s");
}

TEST(JsonPieces, DatesAttributesAndLetters) {
  // 2024-03-07 14:05:36
  const std::uint16_t date = ((2024 - 1980) << 9) | (3 << 5) | 7, time = (14 << 11) | (5 << 5) | 18;
  EXPECT_EQ(cli::IsoDateTime(date, time), "2024-03-07T14:05:36");
  EXPECT_TRUE(cli::IsoDateTime(0, 0).is_null()) << "month 0 is no date";
  EXPECT_TRUE(cli::IsoDateTime(date, (24 << 11)).is_null()) << "hour 24";
  EXPECT_EQ(cli::AttributeLetters(attr::kReadOnly | attr::kArchive), "R--A");
  EXPECT_EQ(cli::AttributeLetters(attr::kHidden | attr::kSystem | attr::kDirectory), "-HS-");
  EXPECT_EQ(cli::AttributesJson(attr::kSystem),
            (Json{{"read_only", false}, {"hidden", false}, {"system", true}, {"archive", false}}));
}

// --- --json ---

TEST_F(ScriptOutput, LsJsonHoldsWhatMdirShows) {
  MakeImage("d.ima");
  const Json ls = RunJson("ls -R " + Q("d.ima"));
  EXPECT_EQ(ls["image"], dir / "d.ima");
  EXPECT_EQ(ls["label"], "BACKUP");
  EXPECT_TRUE(std::regex_match(ls["serial"].get<std::string>(), std::regex("[0-9A-F]{4}-[0-9A-F]{4}")));
  EXPECT_EQ(ls["cluster_bytes"], 1024);
  EXPECT_EQ(ls["free_bytes"], ls["free_clusters"].get<std::uint64_t>() * 1024);
  ASSERT_EQ(ls["directories"].size(), 2u);

  const Json& root = ls["directories"][0];
  EXPECT_EQ(root["path"], "\\");
  ASSERT_EQ(root["entries"].size(), 2u) << root.dump(1) << " (the label is no entry)";
  const Json& report = root["entries"][0];
  EXPECT_EQ(report["name"], "Annual Report.txt");
  EXPECT_EQ(report["long_name"], "Annual Report.txt");
  EXPECT_EQ(report["short_name"], "ANNUAL~1.TXT");
  EXPECT_EQ(report["type"], "file");
  EXPECT_EQ(report["size"], 3000);
  EXPECT_EQ(report["clusters"], 3);
  EXPECT_GE(report["first_cluster"], 2);
  EXPECT_TRUE(std::regex_match(report["modified"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
  EXPECT_EQ(report["attributes"].size(), 4u);
  const Json& games = root["entries"][1];
  EXPECT_EQ(games["type"], "directory");
  EXPECT_EQ(games["name"], "games") << "a plain 8.3 name shows in lower case";
  EXPECT_EQ(games["short_name"], "GAMES");
  EXPECT_TRUE(games["long_name"].is_null());
  EXPECT_EQ(games["clusters"], 1);
  EXPECT_EQ(ls["directories"][1]["path"], "\\games");
  EXPECT_EQ(ls["directories"][1]["entries"][0]["size"], 5000);

  // The same entries and sizes as mdir, the peer, reads them.
  if (HaveProgram("mdir")) {
    const CommandResult mdir = RunCommand("mdir -/ -a -i " + Q("d.ima") + " ::/");
    ASSERT_EQ(mdir.exitCode, 0) << mdir.err;
    Listing fromJson;
    for (const Json& d : ls["directories"])
      for (const Json& e : d["entries"]) {
        std::string path = d["path"].get<std::string>();
        for (char& c : path) c = c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string m = e["modified"].get<std::string>();
        fromJson.insert(path + "|" + e["short_name"].get<std::string>() + "|" +
                        (e["type"] == "directory" ? std::string("<DIR>") : std::to_string(e["size"].get<int>())) +
                        "|" + m.substr(0, 10) + " " + m.substr(11, 5));
      }
    EXPECT_EQ(fromJson, ParseMdir(mdir.out)) << mdir.out;
  }
}

TEST_F(ScriptOutput, InfoJsonAgreesWithTheText) {
  MakeImage("d.ima");
  const Json info = RunJson("info " + Q("d.ima"));
  EXPECT_EQ(info["capacity_bytes"], 737280);
  EXPECT_EQ(info["cylinders"], 80);
  EXPECT_EQ(info["heads"], 2);
  EXPECT_EQ(info["sectors_per_track"], 9);
  EXPECT_EQ(info["files"], 2);
  EXPECT_EQ(info["file_bytes"], 8000);
  EXPECT_EQ(info["directories"], 1);
  EXPECT_EQ(info["label"], "BACKUP");
  EXPECT_EQ(info["fat_bits"], 12);
  EXPECT_EQ(info["free_bytes"].get<std::uint64_t>() + info["used_bytes"].get<std::uint64_t>(),
            info["data_clusters"].get<std::uint64_t>() * 1024);
  const CommandResult text = Run("info " + Q("d.ima"));
  EXPECT_NE(text.out.find(info["serial"].get<std::string>()), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("BACKUP"), std::string::npos);
}

TEST_F(ScriptOutput, DrivesAndSimInfoJson) {
  ASSERT_EQ(Run("sim new " + Q("m.kvf") + " --format 720K").exitCode, 0);
  ASSERT_EQ(Run("sim protect " + Q("m.kvf") + " on").exitCode, 0);
  ASSERT_EQ(Run("sim fault " + Q("m.kvf") + " crc 3/1/4 --times 2").exitCode, 0);
  const Json drives = RunJson("drives --drive-a sim:" + Q("m.kvf"));
  ASSERT_EQ(drives["drives"].size(), 2u);
  EXPECT_EQ(drives["drives"][0]["drive"], "A:");
  EXPECT_EQ(drives["drives"][0]["floppy"], (Json{{"present", true}, {"write_protected", true}}));

  const Json info = RunJson("sim info " + Q("m.kvf"));
  EXPECT_EQ(info["write_protected"], true);
  EXPECT_EQ(info["in_drive"], true);
  EXPECT_EQ(info["formatted_tracks"], 160);
  EXPECT_EQ(info["tracks_by_sectors"], (Json{{"9", 160}}));
  EXPECT_EQ(info["file_system"], (Json{{"heads", 2}, {"sectors_per_track", 9}, {"kilobytes", 720}}));
  EXPECT_EQ(info["faults"],
            (Json::array({{{"kind", "crc"}, {"cylinder", 3}, {"head", 1}, {"sector", 4}, {"times", 2}}})));
  EXPECT_EQ(Run("sim eject " + Q("m.kvf") + " --json").exitCode, 2) << "--json goes with sim info";
}

// --- compare ---

TEST_F(ScriptOutput, CompareExitsAsCmpDoes) {
  MakeImage("d.ima");
  ASSERT_EQ(Run("new " + Q("other.ima") + " --format 720K").exitCode, 0);
  ASSERT_EQ(Run("new " + Q("hd.ima") + " --format 1.44M").exitCode, 0);
  ASSERT_EQ(Run("sim import " + Q("d.ima") + " " + Q("m.kvf")).exitCode, 0);
  ASSERT_EQ(Run("sim import " + Q("d.ima") + " " + Q("bad.kvf")).exitCode, 0);
  ASSERT_EQ(Run("sim fault " + Q("bad.kvf") + " unreadable 0/0").exitCode, 0);
  struct Case {
    std::string image, medium;
    int exitCode;
    const char* result;  // in the JSON; null: none printed
  };
  const Case cases[] = {
      {"d.ima", "m.kvf", 0, "identical"},
      {"other.ima", "m.kvf", 1, "different"},
      {"hd.ima", "m.kvf", 1, "different"},  // a disk of another format
      {"missing.ima", "m.kvf", 2, nullptr},
      {"d.ima", "bad.kvf", 2, "trouble"},
  };
  for (const Case& c : cases) {
    const std::string args =
        "compare " + Q(c.image) + " A: --all-tracks --disk-error abort --drive-a sim:" + Q(c.medium);
    CommandResult r = Run(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.image << " " << c.medium << "\n" << r.err;
    r = Run(args + " --json");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (!c.result) continue;
    const Json document = Json::parse(r.out);
    EXPECT_EQ(document["result"], c.result);
    EXPECT_EQ(document["formats_differ"], c.image == "hd.ima");
    if (c.image == "other.ima") {
      // The boot sector and the FATs differ; every track that differs is named.
      ASSERT_FALSE(document["differences"].empty());
      EXPECT_EQ(document["differences"][0], (Json{{"cylinder", 0}, {"head", 0}}));
      EXPECT_NE(r.err.find("Floppies do not match"), std::string::npos) << r.err;
    }
  }
}

// --- virtual floppies from and to image files ---

TEST_F(ScriptOutput, ImageToVirtualFloppyAndBack) {
  MakeImage("d.ima");
  ASSERT_EQ(Run("new " + Q("hd.ima") + " --format 1.44M").exitCode, 0);
  ASSERT_EQ(Run("sim new " + Q("m.kvf")).exitCode, 0);
  for (const std::string image : {"d.ima", "hd.ima"}) {
    SCOPED_TRACE(image);
    CommandResult r = Run("sim import " + Q(image) + " " + Q("m.kvf"));
    ASSERT_EQ(r.exitCode, 1) << "the medium exists: " << r.err;
    ASSERT_EQ(Run("sim import " + Q(image) + " " + Q("m.kvf") + " --yes").exitCode, 0);
    // The virtual floppy holds the image: the disk commands read it back.
    r = Run("read-disk A: " + Q("read.ima") + " --yes --drive-a sim:" + Q("m.kvf"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(dir / "read.ima"), ReadFileBytes(dir / image));
    r = Run("sim export " + Q("m.kvf") + " " + Q("back.ima") + " --yes");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(dir / "back.ima"), ReadFileBytes(dir / image));
  }
  // --truncate cuts after the last cylinder with data.
  ASSERT_EQ(Run("sim import " + Q("d.ima") + " " + Q("m.kvf") + " --yes").exitCode, 0);
  ASSERT_EQ(Run("sim export " + Q("m.kvf") + " " + Q("cut.ima") + " --truncate").exitCode, 0);
  const auto cut = ReadFileBytes(dir / "cut.ima"), whole = ReadFileBytes(dir / "d.ima");
  EXPECT_LT(cut.size(), whole.size());
  EXPECT_EQ(cut.size() % 9216, 0u);
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
  // An unformatted floppy holds no image.
  ASSERT_EQ(Run("sim new " + Q("blank.kvf") + " --blank").exitCode, 0);
  const CommandResult r = Run("sim export " + Q("blank.kvf") + " " + Q("x.ima"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("holds no readable file system"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "x.ima"));
}

// --- progress and summaries ---

TEST_F(ScriptOutput, ProgressOnlyOnATerminalAndNotWithQ) {
  MakeImage("d.ima");
  ASSERT_EQ(Run("sim import " + Q("d.ima") + " " + Q("m.kvf")).exitCode, 0);
  const std::string write = "write-disk " + Q("d.ima") + " A: --yes --drive-a sim:" + Q("m.kvf");
  // Not a terminal: no progress lines.
  CommandResult r = Run(write);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(" %"), std::string::npos) << r.err;

  auto tty = OnTerminal(write);
  EXPECT_EQ(tty->Finish(), 0) << tty->output;
  // Drawn over one line: the operation, its percentage, the bytes done.
  EXPECT_TRUE(std::regex_search(tty->output, std::regex("\r\033\\[KWriting disk.* \\d+ %, [0-9.]+ (B|KB)")))
      << tty->output;

  tty = OnTerminal(write + " -q");
  EXPECT_EQ(tty->Finish(), 0) << tty->output;
  EXPECT_EQ(tty->output.find(" %"), std::string::npos) << tty->output;
}

TEST_F(ScriptOutput, BatchEndsWithASummary) {
  MakeImage("a.ima");
  ASSERT_EQ(Run("new " + Q("b.ima") + " --format 360K").exitCode, 0);
  Put("c.ima", 1000, 'x');  // no image
  const std::string batch = "batch --from-images " + Q("a.ima") + " " + Q("b.ima") + " " + Q("c.ima") +
                            " --to-dir " + Q("out") + " --yes";
  CommandResult r = Run(batch);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("batch: 2 images, 2 files, 8000 bytes, 1 failure"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir / "out/GAMES/DOOM.EXE"));

  r = Run(batch + " -q");
  EXPECT_EQ(r.err.find("batch:"), std::string::npos) << r.err;

  r = Run(batch + " --json");
  EXPECT_EQ(r.exitCode, 1);
  const Json summary = Json::parse(r.out);
  EXPECT_EQ(summary, (Json{{"version", cli::kJsonVersion},
                           {"complete", false},
                           {"images", 2},
                           {"files", 2},
                           {"bytes", 8000},
                           {"failures", 1}}));

  // On a terminal each step shows its place in the whole.
  auto tty = OnTerminal("batch --from-images " + Q("a.ima") + " " + Q("b.ima") + " --to-images " + Q("copy") +
                        " --yes");
  EXPECT_EQ(tty->Finish(), 0) << tty->output;
  EXPECT_NE(tty->output.find("image 2 of 2"), std::string::npos) << tty->output;
  EXPECT_NE(tty->output.find("batch: 2 images"), std::string::npos) << tty->output;
}

TEST_F(ScriptOutput, BatchListOnlyJson) {
  MakeImage("a.ima");
  const Json listing = RunJson("batch --from-images " + Q("a.ima") + " --list-only");
  EXPECT_EQ(listing["images"], 1);
  ASSERT_EQ(listing["listing"].size(), 1u);
  const Json& image = listing["listing"][0];
  EXPECT_EQ(image["label"], "BACKUP");
  EXPECT_EQ(image["directories"].size(), 2u);
  EXPECT_EQ(image["directories"][1]["entries"][0]["short_name"], "DOOM.EXE");
}

}  // namespace
}  // namespace kvx::test
