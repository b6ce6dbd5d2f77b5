// cat, attrib, new --label --serial and format, checked against mtools where it is there.

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

class Everyday : public testing::Test, protected CliSandbox {
protected:
  using CliSandbox::Run;  // not testing::Test's
  // An image with two text files, one of several clusters, and a directory.
  void MakeImage() {
    // The 360K format matters: the damage test below assumes this layout, with one reserved sector
    // and FAT12 entries.
    ASSERT_EQ(Run("new " + Q("d.ima") + " --format 360K").exitCode, 0);
    std::string big;
    for (int i = 0; i < 500; ++i) big += "line " + std::to_string(i) + "\r\n";
    Put("in/Notes Long.txt", big);
    // The length argument keeps the embedded NUL, so cat is checked on binary bytes and not only
    // on text.
    Put("in/A.TXT", std::string("a\0b", 3));
    Put("in/SUB/B.TXT", "bee");
    Put("in/EMPTY.TXT", "");
    ASSERT_EQ(Run("inject " + Q("d.ima") + " " + Q("in/Notes Long.txt") + " " + Q("in/A.TXT") + " " + Q("in/SUB") +
                  " " + Q("in/EMPTY.TXT"))
                  .exitCode,
              0);
  }
  // Reads a sandbox file back as a string, so it can be compared with what cat wrote to stdout.
  std::string Text(const std::string& name) {
    const auto bytes = ReadFileBytes(dir / name);
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(Everyday, CatWritesFilesAsStored) {
  MakeImage();
  // The name is given in lower case, while the file was stored as "Notes Long.txt".
  CommandResult r = Run("cat " + Q("d.ima") + " 'notes long.txt'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, Text("in/Notes Long.txt")) << "by its long name, without regard to case, bytes unchanged";
  // Several paths and patterns, one after the other; the empty file adds nothing.
  r = Run("cat " + Q("d.ima") + " /a.txt '\\SUB\\*' EMPTY.TXT");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Output follows argument order: "a\0b" from A.TXT, then "bee" matched by SUB\*, then nothing
  // from the empty file.
  EXPECT_EQ(r.out, std::string("a\0bbee", 6));
  if (HaveProgram("mtype")) {
    // mtools names the file by its generated short name, giving an outside reading to compare
    // with.
    const CommandResult m = RunCommand("mtype -i " + Q("d.ima") + " ::/NOTESL~1.TXT");
    EXPECT_EQ(Run("cat " + Q("d.ima") + " NOTESL~1.TXT").out, m.out) << "the short name names it too";
  }
  // What is not there is told, and the rest still written.
  r = Run("cat " + Q("d.ima") + " NONE.TXT A.TXT SUB");
  // A missing path or a directory gives exit 1, yet readable files in the same call are still
  // written. A call with no path at all is a usage error, exit 2.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, std::string("a\0b", 3));
  EXPECT_NE(r.err.find("no NONE.TXT in the image"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("SUB is a directory"), std::string::npos) << r.err;
  EXPECT_EQ(Run("cat " + Q("d.ima")).exitCode, 2);
}

TEST_F(Everyday, CatWritesNothingOfADamagedFile) {
  MakeImage();
  // The FAT entry of the long file's second cluster marked free: its chain is broken.
  CommandResult r = Run("ls " + Q("d.ima") + " --json");
  ASSERT_EQ(r.exitCode, 0);
  // Takes the first "first_cluster" in the listing. The offset 17 skips the quoted key, its colon
  // and the space.
  const std::size_t at = r.out.find("\"first_cluster\": ");
  ASSERT_NE(at, std::string::npos);
  const int first = std::stoi(r.out.substr(at + 17));
  auto bytes = ReadFileBytes(dir / "d.ima");
  // 360K: one reserved sector, FAT12 entries from byte 512.
  const std::size_t entry = 512 + first * 3 / 2;
  // An even entry owns a whole byte plus the low nibble of the next byte. An odd entry owns the
  // high nibble of its byte plus the whole next byte. Zeroing those bits marks the entry free.
  if (first % 2 == 0) bytes[entry] = 0, bytes[entry + 1] &= 0xF0;
  else bytes[entry] &= 0x0F, bytes[entry + 1] = 0;
  WriteFileBytes(dir / "d.ima", bytes);
  r = Run("cat " + Q("d.ima") + " 'Notes Long.txt'");
  EXPECT_EQ(r.exitCode, 1);
  // Nothing may reach stdout, not even the clusters before the break.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
}

TEST_F(Everyday, AttribShowsAndSets) {
  MakeImage();
  CommandResult r = Run("attrib " + Q("d.ima") + " '*'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Each line has four attribute columns, two spaces, then the path from the root with
  // backslashes.
  EXPECT_NE(r.out.find("  \\Notes Long.txt\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  \\sub\n"), std::string::npos) << r.out;

  // Sets read-only and hidden and clears archive on every .TXT match.
  r = Run("attrib " + Q("d.ima") + " '*.TXT' --on rh --off a");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = Run("attrib " + Q("d.ima") + " A.TXT SUB");
  EXPECT_EQ(r.out, "RH--  \\a.txt\n----  \\sub\n") << "directories keep theirs; --on/--off only the files matched";
  r = Run("ls " + Q("d.ima"));
  EXPECT_NE(r.out.find("RH--  Notes Long.txt"), std::string::npos) << r.out;
  if (HaveProgram("mattrib")) {
    const CommandResult m = RunCommand("mattrib -i " + Q("d.ima") + " ::/A.TXT");
    // mtools must read the same bits: H and R set, no A.
    EXPECT_NE(m.out.find("      HR     ::/A.TXT"), std::string::npos) << "hidden, read-only, no archive: " << m.out;
  }
  // fsck.fat -n only checks, so it confirms that the attribute writes left a consistent file
  // system.
  if (HaveProgram("fsck.fat")) {
    const CommandResult fsck = RunCommand("fsck.fat -n " + Q("d.ima"));
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
  }
  // Upper-case S is accepted. With -o, the changed image goes to copy.ima.
  r = Run("attrib " + Q("d.ima") + " '\\SUB\\B.TXT' --on S -o " + Q("copy.ima"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Run("attrib " + Q("copy.ima") + " /sub/b.txt").out, "--S-  \\sub\\b.txt\n");
  EXPECT_EQ(Run("attrib " + Q("d.ima") + " /sub/b.txt").out, "----  \\sub\\b.txt\n") << "-o leaves FILE alone";

  // Each bad argument pairs with a fragment of its message. Both are usage errors, exit 2. "R" and
  // "r" conflict, so letters are matched without regard to case.
  const std::pair<const char*, const char*> wrong[] = {
      {" A.TXT --on X", "--on and --off take letters"},
      {" A.TXT --on R --off r", "both set"},
  };
  for (const auto& [args, said] : wrong) {
    r = Run("attrib " + Q("d.ima") + args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
  }
  // An argument that names nothing is a run-time failure, exit 1, not a usage error.
  r = Run("attrib " + Q("d.ima") + " NONE.TXT --on R");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no NONE.TXT"), std::string::npos) << r.err;
}

TEST_F(Everyday, NewWithLabelAndSerial) {
  // The label is stored upper-cased. The serial is given in lower-case hex and shown upper-case.
  CommandResult r = Run("new " + Q("d.ima") + " --format 720K --label 'My Disk' --serial 1a2b-3c4d");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Run("label " + Q("d.ima")).out, "MY DISK\n");
  EXPECT_NE(Run("info " + Q("d.ima")).out.find("1A2B-3C4D"), std::string::npos);
  if (HaveProgram("mdir")) {
    const CommandResult m = RunCommand("mdir -i " + Q("d.ima") + " ::/");
    EXPECT_NE(m.out.find("Volume in drive : is MY DISK"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("Serial Number is 1A2B-3C4D"), std::string::npos) << m.out;
  }
  if (HaveProgram("fsck.fat")) {
    const CommandResult fsck = RunCommand("fsck.fat -n " + Q("d.ima"));
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
  }
  // A serial needs the form XXXX-XXXX in hex: "1234" is too short, and G is not hex. TWELVE_CHARS
  // is 12 characters, one over the limit.
  const std::pair<const char*, const char*> wrong[] = {
      {" --serial 1234", "8 hex digits"},
      {" --serial 1234-567G", "8 hex digits"},
      {" --label TWELVE_CHARS", "at most 11"},
  };
  for (const auto& [args, said] : wrong) {
    r = Run("new " + Q("x.ima") + args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    // Rejected arguments must leave no image behind.
    EXPECT_FALSE(fs::exists(dir / "x.ima"));
  }
}

TEST_F(Everyday, FormatMakesAnEmptyFileSystemOnTheFloppy) {
  ASSERT_EQ(Run("sim new " + Q("m.kvf") + " --blank").exitCode, 0);
  // Every later command is pointed at the simulated floppy as drive A.
  const std::string sim = " --drive-a sim:" + Q("m.kvf");
  CommandResult r = Run("format a: --format 720K --label FRESH --serial 0BAD-F00D" + sim);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Run("sim export " + Q("m.kvf") + " " + Q("back.ima")).exitCode, 0);
  // 720K is 80 tracks × 2 sides × 9 sectors × 512 bytes = 737280.
  EXPECT_EQ(ReadFileBytes(dir / "back.ima").size(), 737280u);
  r = Run("sim info " + Q("m.kvf"));
  // 80 cylinders × 2 sides gives 160 tracks, all formatted.
  EXPECT_NE(r.out.find("160 formatted"), std::string::npos) << "every track: " << r.out;
  if (HaveProgram("fsck.fat")) {
    const CommandResult fsck = RunCommand("fsck.fat -n " + Q("back.ima"));
    EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
  }
  if (HaveProgram("mdir")) {
    const CommandResult m = RunCommand("mdir -i " + Q("back.ima") + " ::/");
    EXPECT_NE(m.out.find("is FRESH"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("Serial Number is 0BAD-F00D"), std::string::npos) << m.out;
  }

  // A floppy with files on it is formatted only when the person agrees.
  Put("f.txt", "data");
  ASSERT_EQ(Run("inject " + Q("back.ima") + " " + Q("f.txt")).exitCode, 0);
  // Puts a disk holding f.txt in the drive, so format finds it not empty.
  ASSERT_EQ(Run("write-disk " + Q("back.ima") + " A:" + sim).exitCode, 0);
  r = Run("format A: --format 720K" + sim);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Disk is not empty"), std::string::npos) << r.err;
  // --write-over yes lets format overwrite the disk, here at 1.44M: 2880 sectors × 512 = 1474560
  // bytes.
  EXPECT_EQ(Run("format A: --format 1.44M --write-over yes" + sim).exitCode, 0);
  ASSERT_EQ(Run("sim export " + Q("m.kvf") + " " + Q("hd.ima")).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(dir / "hd.ima").size(), 1474560u);
  EXPECT_EQ(Run("ls " + Q("hd.ima") + " --json").out.find("f.txt"), std::string::npos);

  // No drive, drive C: and an unknown size are each usage errors.
  EXPECT_EQ(Run("format" + sim).exitCode, 2);
  EXPECT_EQ(Run("format C:" + sim).exitCode, 2);
  EXPECT_EQ(Run("format A: --format 999K" + sim).exitCode, 2);
}

}  // namespace
}  // namespace kvx::test
