// check and check --repair on a corpus of damaged images, with fsck.fat as
// the oracle and mtools as the reader of the repaired images.

#include "CheckCorpus.h"

#include "image/FatVolume.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <regex>

namespace kvx::test {
namespace {

struct Damage {
  const char* name;
  std::function<void(CorpusImage&)> apply;
  std::vector<std::string> kinds;  // what check must report
  bool recovers = false;           // lost clusters saved as FOUND.000 files
};

std::uint16_t Last(const std::vector<std::uint16_t>& chain) { return chain.back(); }

const std::vector<Damage>& Damages() {
  static const std::vector<Damage> all = {
      {"lost chain",
       [](CorpusImage& im) {
         const auto c = static_cast<std::uint16_t>(im.dataClusters - 3);
         im.SetFatEntry(c, c + 1);
         im.SetFatEntry(c + 1, kFatEndMark);
         std::fill_n(im.bytes.begin() + im.ClusterOffset(c), 2 * im.clusterBytes, 'L');
       },
       {"lost-clusters"}, true},
      {"cross-linked files",
       [](CorpusImage& im) {
         boot::Put16(im.EntryBytes("/TWO.BIN"), entry::kCluster, im.Entry("/THREE.DAT").clusters[0]);
       },
       {"cross-linked", "chain-long", "lost-clusters"}, true},
      {"chain loops",
       [](CorpusImage& im) {
         const auto& c = im.Entry("/THREE.DAT").clusters;
         im.SetFatEntry(Last(c), c[0]);
       },
       {"chain-loops"}},
      {"chain leaves the data area",
       [](CorpusImage& im) { im.SetFatEntry(im.Entry("/SUB/R2.BIN").clusters[1], 0xFFF2); },
       {"chain-outside", "chain-short"}, true},
      {"free cluster in a chain",
       [](CorpusImage& im) { im.SetFatEntry(im.Entry("/THREE.DAT").clusters[2], kFatFree); },
       {"chain-free", "chain-short"}, true},
      {"bad cluster in a chain",
       [](CorpusImage& im) { im.SetFatEntry(im.Entry("/TWO.BIN").clusters[1], kFatBad); },
       {"chain-bad", "chain-short"}, true},
      {"size past the chain",
       [](CorpusImage& im) {
         std::uint8_t* e = im.EntryBytes("/SUB/NOTE.TXT");
         boot::Put32(e, entry::kFileSize, boot::Get32(e, entry::kFileSize) + 3 * im.clusterBytes);
       },
       {"chain-short"}},
      {"chain past the size",
       [](CorpusImage& im) { boot::Put32(im.EntryBytes("/THREE.DAT"), entry::kFileSize, 10); },
       {"chain-long"}, true},
      {"second table copy differs",
       [](CorpusImage& im) { im.SetFatEntry(im.Entry("/TWO.BIN").clusters[0], 0x123, 1); },
       {"fat-copies-differ"}},
      {"first table copy damaged",
       [](CorpusImage& im) {
         for (std::uint16_t c : im.Entry("/SUB/R2.BIN").clusters) im.SetFatEntry(c, kFatFree, 0);
       },
       {"fat-copies-differ"}},
      {"invalid name",
       [](CorpusImage& im) { im.EntryBytes("/ONE.TXT")[2] = '?'; },
       {"bad-name"}},
      {"orphaned long name",
       [](CorpusImage& im) {
         // The short entry goes; its long-name entries stay behind.
         std::uint8_t* e = im.EntryBytes("/Long file name.txt");
         e[0] = entry::kDeleted;
         boot::Put16(e, entry::kCluster, 0);
       },
       {"long-name-orphan", "lost-clusters"}, true},
      {"long name with a wrong checksum",
       [](CorpusImage& im) { im.EntryBytes("/Long file name.txt")[1] ^= 0x01; },
       {"long-name-checksum"}},
      {"wrong ..",
       [](CorpusImage& im) {
         const auto& dir = im.Entry("/SUB/DEEP").clusters;
         boot::Put16(im.bytes.data() + im.ClusterOffset(dir[0]) + entry::kSize, entry::kCluster, 7);
       },
       {"dot-wrong"}},
      {"missing .",
       [](CorpusImage& im) {
         const auto& dir = im.Entry("/SUB").clusters;
         std::uint8_t* dot = im.bytes.data() + im.ClusterOffset(dir[0]);
         dot[0] = 'X';
       },
       {"dot-missing"}},
      {"labels differ",
       [](CorpusImage& im) { std::copy_n("OTHERLABEL ", 11, im.bytes.begin() + boot::kVolumeLabel); },
       {"labels-differ"}},
      {"directory with a size",
       [](CorpusImage& im) { boot::Put32(im.EntryBytes("/SUB"), entry::kFileSize, 4096); },
       {"directory-size"}},
  };
  return all;
}

// Every damage on each format, then a few together.
struct Scenario {
  unsigned kb;
  std::vector<std::size_t> damages;
};

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> all;
  for (unsigned kb : {360u, 720u, 1200u, 1440u, 2880u})
    for (std::size_t d = 0; d < Damages().size(); ++d) all.push_back({kb, {d}});
  // Combined: lost + cross-link + short size; table copies + name + ..; loop + long name + label.
  for (unsigned kb : {360u, 1440u}) {
    all.push_back({kb, {0, 1, 6}});
    all.push_back({kb, {8, 10, 13}});
    all.push_back({kb, {2, 12, 15, 16}});
  }
  return all;
}

std::string Describe(const Scenario& s) {
  std::string text = std::to_string(s.kb) + "K:";
  for (std::size_t d : s.damages) text += std::string(" ") + Damages()[d].name + ";";
  return text;
}

TEST(CheckCli, SoundImagesOfEveryFormatAreClean) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy", "fsck.fat");
  TempDir dir;
  for (unsigned kb : {360u, 720u, 1200u, 1440u, 2880u}) {
    SCOPED_TRACE(kb);
    CorpusImage::Make(dir, kb);
    const std::string img = ShellQuote(dir / "corpus.ima");
    const CommandResult check = Cli("check " + img);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find(": clean"), std::string::npos) << check.out;
    const CommandResult repair = Cli("check --repair -o " + ShellQuote(dir / "out.ima") + " " + img);
    EXPECT_EQ(repair.exitCode, 0) << repair.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ima")) << "nothing to mend, nothing written";
  }
}

TEST(CheckCli, CorpusOfDamagedImages) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy", "mmd", "fsck.fat");
  TempDir dir;
  std::map<unsigned, CorpusImage> sound;
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(Describe(s));
    if (!sound.count(s.kb)) sound.emplace(s.kb, CorpusImage::Make(dir, s.kb));
    CorpusImage damaged = sound.at(s.kb);
    bool recovers = false;
    for (std::size_t d : s.damages) {
      Damages()[d].apply(damaged);
      recovers = recovers || Damages()[d].recovers;
    }
    const std::string img = dir / "damaged.ima", out = dir / "repaired.ima";
    WriteFileBytes(img, damaged.bytes);
    std::filesystem::remove(out);

    // fsck.fat sees damage, and check reports every kind fsck.fat reports.
    const FsckResult before = Fsck(img);
    EXPECT_FALSE(before.Clean()) << before.text;
    const CommandResult check = Cli("check --json " + ShellQuote(img));
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    const auto kinds = CheckKinds(check.out);
    for (std::size_t d : s.damages)
      for (const std::string& k : Damages()[d].kinds) EXPECT_EQ(kinds.count(k) != 0, true) << k << "\n" << check.out;
    // Where the tables differ, fsck.fat follows the first copy and we the sound one.
    if (!kinds.count("fat-copies-differ"))
      EXPECT_EQ(UnmappedFsckMessages(before.text, kinds), std::vector<std::string>{}) << before.text << check.out;

    // The repair leaves an image fsck.fat finds clean, every intact file as it was.
    const CommandResult repair = Cli("check --repair -o " + ShellQuote(out) + " " + ShellQuote(img));
    EXPECT_EQ(repair.exitCode, 0) << repair.out << repair.err;
    const FsckResult after = Fsck(out);
    EXPECT_TRUE(after.Clean()) << after.text << repair.out;
    const std::string files = dir / "files";
    std::filesystem::remove_all(files);
    ASSERT_TRUE(ExtractAll(out, files));
    for (const std::string& path : damaged.IntactFiles(sound.at(s.kb)))
      EXPECT_EQ(ReadFileBytes(files + path), damaged.contents.at(path)) << path;
    EXPECT_EQ(std::filesystem::exists(files + "/FOUND.000/FILE0000.CHK"), recovers) << repair.out;
    // A second check finds nothing left.
    EXPECT_EQ(Cli("check " + ShellQuote(out)).exitCode, 0);
    // The damaged file itself was not written.
    EXPECT_EQ(ReadFileBytes(img), damaged.bytes);
  }
}

TEST(CheckCli, LostChainsAreSavedWithEveryByte) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy", "mmd");
  TempDir dir;
  CorpusImage im = CorpusImage::Make(dir, 1440);
  // The short entry of a file goes: its whole chain is lost.
  std::uint8_t* e = im.EntryBytes("/THREE.DAT");
  e[0] = entry::kDeleted;
  const std::string img = dir / "lost.ima", out = dir / "out.ima";
  WriteFileBytes(img, im.bytes);
  const CommandResult repair = Cli("check --repair -o " + ShellQuote(out) + " " + ShellQuote(img));
  EXPECT_EQ(repair.exitCode, 0) << repair.out;
  EXPECT_NE(repair.out.find("saved a lost chain of 18 clusters as \\found.000\\file0000.chk"), std::string::npos)
      << repair.out;
  const std::string files = dir / "files";
  ASSERT_TRUE(ExtractAll(out, files));
  auto chk = ReadFileBytes(files + "/FOUND.000/FILE0000.CHK");
  const auto& content = im.contents.at("/THREE.DAT");
  ASSERT_GE(chk.size(), content.size());
  chk.resize(content.size());
  EXPECT_EQ(chk, content);
}

TEST(CheckCli, FreeLostFreesInsteadOfSaving) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy", "mmd", "fsck.fat");
  TempDir dir;
  CorpusImage im = CorpusImage::Make(dir, 720);
  Damages()[0].apply(im);
  const std::string img = dir / "lost.ima", out = dir / "out.ima";
  WriteFileBytes(img, im.bytes);
  const CommandResult repair = Cli("check --repair --free-lost -o " + ShellQuote(out) + " " + ShellQuote(img));
  EXPECT_EQ(repair.exitCode, 0) << repair.out;
  EXPECT_NE(repair.out.find("freed 2 lost clusters"), std::string::npos) << repair.out;
  EXPECT_TRUE(Fsck(out).Clean());
  EXPECT_EQ(RunCommand("mdir -i " + ShellQuote(out) + " ::/FOUND.000").exitCode, 1);
}

TEST(CheckCli, RepairWithoutOutputWritesNothing) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy", "mmd");
  TempDir dir;
  CorpusImage im = CorpusImage::Make(dir, 360);
  Damages()[2].apply(im);
  const std::string img = dir / "loop.ima";
  WriteFileBytes(img, im.bytes);
  const CommandResult repair = Cli("check --repair " + ShellQuote(img));
  EXPECT_EQ(repair.exitCode, 1);
  EXPECT_NE(repair.out.find("cut the chain of \\three.dat"), std::string::npos) << repair.out;
  EXPECT_NE(repair.out.find("give -o OUT"), std::string::npos) << repair.out;
  EXPECT_EQ(ReadFileBytes(img), im.bytes);
  // -o naming the file itself writes over it.
  EXPECT_EQ(Cli("check --repair -o " + ShellQuote(img) + " " + ShellQuote(img)).exitCode, 0);
  EXPECT_EQ(Cli("check " + ShellQuote(img)).exitCode, 0);
}

TEST(CheckCli, NotAnImageAndWrongArguments) {
  TempDir dir;
  const std::string junk = dir / "junk.ima";
  WriteFileBytes(junk, std::vector<std::uint8_t>(1474560, 0));
  const CommandResult r = Cli("check " + ShellQuote(junk));
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("junk.ima"), std::string::npos) << r.err;
  EXPECT_EQ(Cli("check --repair " + ShellQuote(junk)).exitCode, 2);
  EXPECT_EQ(Cli("check").exitCode, 2);
  EXPECT_EQ(Cli("check -o x.ima " + ShellQuote(junk)).exitCode, 2);
}

TEST(CheckCli, ReportNamesPlaceAndConsequence) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy", "mmd");
  TempDir dir;
  CorpusImage im = CorpusImage::Make(dir, 1440);
  Damages()[1].apply(im);
  const std::string img = dir / "x.ima";
  WriteFileBytes(img, im.bytes);
  const CommandResult text = Cli("check " + ShellQuote(img));
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_NE(text.out.find("cross-linked: \\three.dat (entry "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\\two.bin and \\three.dat share 18 clusters from cluster"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("writing one damages the other"), std::string::npos) << text.out;
  const CommandResult json = Cli("check --json " + ShellQuote(img));
  const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_TRUE(document.is_object()) << json.out;
  EXPECT_EQ(document.value("version", 0), 1);
  EXPECT_EQ(document.value("state", ""), "findings");
  bool found = false;
  for (const auto& f : document["findings"])
    found = found || (f.value("kind", "") == "cross-linked" && f.value("area", "") == "entry" &&
                      f.value("path", "") == "\\three.dat" && f.value("directory", "") == "\\");
  EXPECT_TRUE(found) << json.out;
}

}  // namespace
}  // namespace kvx::test

namespace kvx::test {
namespace {

TEST(CheckCli, BatchChecksEveryImageOfAList) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy", "mmd");
  TempDir dir;
  CorpusImage im = CorpusImage::Make(dir, 720);
  WriteFileBytes(dir / "SOUND.IMA", im.bytes);
  Damages()[1].apply(im);
  WriteFileBytes(dir / "LINKED.IMA", im.bytes);
  WriteFileBytes(dir / "JUNK.IMA", std::vector<std::uint8_t>(737280, 0));
  const std::string list = dir / "set.kvl";
  const std::string text = "[Image]\r\n" + dir / "SOUND.IMA" + "\r\n" + dir / "LINKED.IMA" + "\r\n" + dir / "JUNK.IMA" + "\r\n";
  WriteFileBytes(list, std::vector<std::uint8_t>(text.begin(), text.end()));
  const CommandResult r = Cli("batch --yes --from-list " + ShellQuote(list) + " --check");
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("IMAGE"), std::string::npos) << r.out;
  const std::regex sound("SOUND\\.IMA +clean +0 *\n"), linked("LINKED\\.IMA +findings +3 +chain-long, cross-linked, lost-clusters\n"),
      junk("JUNK\\.IMA +not an image");
  EXPECT_TRUE(std::regex_search(r.out, sound)) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, linked)) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, junk)) << r.out;
  // A set of sound images passes.
  EXPECT_EQ(Cli("batch --from-images " + ShellQuote(dir / "SOUND.IMA") + " --check").exitCode, 0);
}

}  // namespace
}  // namespace kvx::test

namespace kvx::test {
namespace {

TEST(CheckCli, ImageFileLongerThanItsBootSectorSays) {
  REQUIRE_PROGRAMS("mkfs.fat", "mcopy", "mmd", "fsck.fat");
  TempDir dir;
  CorpusImage im = CorpusImage::Make(dir, 360);
  im.bytes.resize(im.bytes.size() + 4096, 0xAA);
  const std::string img = dir / "long.ima", out = dir / "out.ima";
  WriteFileBytes(img, im.bytes);
  const CommandResult check = Cli("check " + ShellQuote(img));
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find("image-size: boot sector: the boot sector declares 368640 bytes but the image holds 372736"),
            std::string::npos)
      << check.out;
  EXPECT_EQ(Cli("check --repair -o " + ShellQuote(out) + " " + ShellQuote(img)).exitCode, 0);
  EXPECT_EQ(std::filesystem::file_size(out), 368640u);
  EXPECT_EQ(Cli("check " + ShellQuote(out)).exitCode, 0);
}

}  // namespace
}  // namespace kvx::test
