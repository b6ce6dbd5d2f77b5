#include "batch/ImageFileList.h"
#include "batch/ListFileOffer.h"
#include "batch/ListFileReader.h"
#include "batch/ListFileWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kvx {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
  test::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const std::string& path) {
  const auto bytes = test::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> ReadLines(const std::string& path) {
  ListFileReader reader;
  EXPECT_TRUE(reader.Open(path));
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

TEST(ListFileReader, LineRules) {
  const std::string long300(300, 'x');
  const std::string exact254(254, 'y');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF lines", "[Image]\r\nA.IMA\r\n", {"[Image]", "A.IMA"}},
      {"CR alone ends a line", "a\rb\r", {"a", "b"}},
      {"empty lines count", "\r\n\r\nz\r\n", {"", "", "z"}},
      {"line feeds dropped inside CR text", "a\nb\r\n\nc\r\n", {"ab", "c"}},
      {"last line without an end", "a\r\nb", {"a", "b"}},
      {"a 300-character line keeps 254", long300 + "\r\nnext\r\n", {long300.substr(0, 254), "next"}},
      {"254 characters fit", exact254 + "\r\nnext\r\n", {exact254, "next"}},
      {"a long last line", long300, {long300.substr(0, 254)}},
      {"a zero byte ends the text", std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},
      {"a zero byte first", std::string("\0a\r\n", 4), {}},
      {"empty file", "", {}},
      {"line feeds alone end lines when there is no CR", "[Image]\nA.IMA\n\nB.IMA", {"[Image]", "A.IMA", "", "B.IMA"}},
      {"CR anywhere keeps the CR rule", "a\nb\nc\r", {"abc"}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(dir / "l.kvl", c.text);
    EXPECT_EQ(ReadLines(dir / "l.kvl"), c.lines);
  }
}

TEST(ListFileReader, ReadsAcrossBufferRefills) {
  test::TempDir dir;
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 5000; ++i) {
    expected.push_back("IMAGE" + std::to_string(i) + ".IMA");
    text += expected.back() + "\r\n";
  }
  ASSERT_GT(text.size(), 2 * ListFileReader::kBufferBytes);
  WriteText(dir / "big.kvl", text);
  EXPECT_EQ(ReadLines(dir / "big.kvl"), expected);
}

TEST(ListFileReader, MissingFileAndDirectoryDoNotOpen) {
  test::TempDir dir;
  ListFileReader reader;
  EXPECT_FALSE(reader.Open(dir / "none.kvl"));
  EXPECT_FALSE(reader.Open(dir.path().string()));
  std::string line;
  EXPECT_FALSE(reader.ReadLine(line));
}

TEST(ListFileWriter, WritesCrLfLinesAndEmptiesAnOldFile) {
  test::TempDir dir;
  WriteText(dir / "l.kvl", "old content that is longer than the new one\r\n");
  ListFileWriter writer;
  ASSERT_TRUE(writer.Create(dir / "l.kvl"));
  EXPECT_TRUE(writer.WriteLine("[Image]"));
  EXPECT_TRUE(writer.WriteLine("A.IMA"));
  EXPECT_TRUE(writer.WriteLine(""));
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(ReadText(dir / "l.kvl"), "[Image]\r\nA.IMA\r\n\r\n");
}

TEST(ListFileWriter, LinesLongerThanTheBufferGoOutWhole) {
  test::TempDir dir;
  const std::string line(ListFileWriter::kBufferBytes + 100, 'q');
  ListFileWriter writer;
  ASSERT_TRUE(writer.Create(dir / "l.kvl"));
  EXPECT_TRUE(writer.WriteLine(line));
  EXPECT_TRUE(writer.WriteLine(line));
  EXPECT_TRUE(writer.Close());
  EXPECT_EQ(ReadText(dir / "l.kvl"), line + "\r\n" + line + "\r\n");
}

TEST(ListFileWriter, AFailedWriteIsReportedToTheEnd) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ListFileWriter writer;
  ASSERT_TRUE(writer.Create("/dev/full"));
  bool allWritten = true;
  // Small lines stay in the buffer until it fills.
  for (int i = 0; i < 4000 && allWritten; ++i) allWritten = writer.WriteLine("DISK" + std::to_string(i) + ".IMA");
  EXPECT_FALSE(allWritten);
  EXPECT_TRUE(writer.failed());
  EXPECT_FALSE(writer.WriteLine("more"));
  EXPECT_FALSE(writer.Close());

  ListFileWriter late;
  ASSERT_TRUE(late.Create("/dev/full"));
  EXPECT_TRUE(late.WriteLine("[Image]"));
  EXPECT_FALSE(late.Close()) << "what is left in the buffer fails at Close";
}

TEST(ListFileWriter, CreateFailsWhereNoFileCanBe) {
  test::TempDir dir;
  ListFileWriter writer;
  EXPECT_FALSE(writer.Create(dir / "missing/l.kvl"));
  EXPECT_FALSE(writer.WriteLine("x"));
  EXPECT_FALSE(writer.Close());
}

class ImageList : public testing::Test {
protected:
  std::string Make(const std::string& name) {
    const std::string path = dir / name;
    fs::create_directories(fs::path(path).parent_path());
    WriteText(path, "image " + name);
    return path;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ImageFileEntry& e : list.entries()) names.push_back(e.name);
    return names;
  }
  test::TempDir dir;
  ImageFileList list;
};

TEST_F(ImageList, AddsExistingFilesOnceEach) {
  const std::string a = Make("A.IMA");
  Make("sub/B.IMA");
  fs::create_symlink(a, dir / "link.ima");
  EXPECT_TRUE(list.AddImageFile(a));
  EXPECT_FALSE(list.AddImageFile(a));
  EXPECT_FALSE(list.AddImageFile(dir / "sub/../A.IMA"));
  EXPECT_FALSE(list.AddImageFile(dir / "link.ima")) << "the same file through a link";
  EXPECT_FALSE(list.AddImageFile(dir / "missing.ima"));
  EXPECT_FALSE(list.AddImageFile(dir / "sub")) << "a directory is no image file";
  EXPECT_TRUE(list.AddImageFile(dir / "sub/B.IMA"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.IMA", "B.IMA"}));
  EXPECT_EQ(list.entries()[1].path, dir / "sub/B.IMA") << "the full path, its case kept";
}

TEST_F(ImageList, SeriesAddsTheNumberedFilesThatExist) {
  for (const char* n : {"DISK1.IMA", "DISK2.IMA", "DISK3.IMA", "DISK5.IMA", "NAME.IMA"}) Make(n);
  EXPECT_EQ(list.AddImageSeries(dir / "DISK1.IMA", true), 3u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DISK1.IMA", "DISK2.IMA", "DISK3.IMA"}));
  EXPECT_EQ(list.AddImageSeries(dir / "NAME.IMA", true), 1u) << "an unnumbered name has no series";
  list.Clear();
  EXPECT_EQ(list.AddImageSeries(dir / "DISK2.IMA", false), 1u);
}

TEST_F(ImageList, SeriesThatWrapsRoundStops) {
  // A.999 is followed by A.100: every name of the cycle exists.
  for (int i = 100; i <= 999; ++i) Make("A." + std::to_string(i));
  EXPECT_EQ(list.AddImageSeries(dir / "A.100", true), 900u);
}

TEST_F(ImageList, RemoveSelectedOrAll) {
  for (const char* n : {"A.IMA", "B.IMA", "C.IMA", "D.IMA"}) list.AddImageFile(Make(n));
  WriteText(dir / "l.kvl", "[Image]\r\nA.IMA\r\nB.IMA\r\nC.IMA\r\n[Comment]\r\nnote\r\n");
  list.LoadListFile(dir / "l.kvl", false);
  ASSERT_TRUE(list.comment());
  list.RemoveSelected({0, 2});
  EXPECT_EQ(Names(), (std::vector<std::string>{"B.IMA"}));
  EXPECT_FALSE(list.comment());
  list.AddImageFile(dir / "D.IMA");
  list.RemoveSelected({});
  EXPECT_TRUE(list.empty());
}

TEST_F(ImageList, LoadListSectionsAndNames) {
  const std::string a = Make("lists/A.IMA");
  Make("lists/B.IMA");
  Make("lists/C.IMA");
  Make("lists/D.IMA");
  const std::string e = Make("elsewhere/E.IMA");
  const std::string text =
      "B.IMA\r\n"                                   // before any header: ignored
      " [Image]\r\n"                                // not a header: still ignored
      "[image]   \r\n"                              // the image section, any case, trailing blanks
      "A.IMA   \r\n"                                // beside the list, trailing blanks cut
      "\r\n"                                        // empty: ignored
      "/gone/away/C.IMA\r\n"                        // missing full path: the name beside the list
      "C:\\OLD\\D.IMA\r\n"                          // a path written on DOS: the name beside the list
      + e + "\r\n" +                               // a full path that exists
      "A.IMA\r\n"                                   // the same file again
      "missing.ima\r\n"                             // skipped
      "[Other]\r\n"
      "B.IMA\r\n"                                   // other section: ignored
      "[COMMENT]\r\n"
      "Old games\r\n"
      "[Image] second part\r\n"                     // another header ends the comment
      "note\r\n";
  WriteText(dir / "lists/set.kvl", text);
  EXPECT_TRUE(list.LoadListFile(dir / "lists/set.kvl", true));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.IMA", "C.IMA", "D.IMA", "E.IMA"}));
  EXPECT_EQ(list.entries()[0].path, a);
  ASSERT_TRUE(list.comment());
  EXPECT_EQ(*list.comment(), "Old games\n");
}

TEST_F(ImageList, LoadListResultDependsOnWhoChoseTheFile) {
  WriteText(dir / "empty.kvl", "[Image]\r\nnothing.ima\r\n");
  EXPECT_FALSE(list.LoadListFile(dir / "empty.kvl", true)) << "opened as a list: no image, no list";
  EXPECT_TRUE(list.LoadListFile(dir / "empty.kvl", false)) << "picked as a list: it was read";
  EXPECT_FALSE(list.LoadListFile(dir / "none.kvl", false));
  EXPECT_TRUE(list.empty());

  list.AddImageFile(Make("X.IMA"));
  WriteText(dir / "other.kvl", "plain text, not a list\n");
  EXPECT_FALSE(list.LoadListFile(dir / "other.kvl", true));
  EXPECT_TRUE(list.empty()) << "loading replaces the list";
}

TEST(ListFileOffer, SmallOrMissingFilesAreOfferedAsLists) {
  test::TempDir dir;
  struct Case {
    std::size_t size;
    bool offered;
  } cases[] = {{0, true}, {100, true}, {kListFileSizeLimit - 1, true}, {kListFileSizeLimit, false}, {200000, false}};
  for (const Case& c : cases) {
    test::WriteFileBytes(dir / "f", std::vector<std::uint8_t>(c.size, 'a'));
    EXPECT_EQ(OfferAsListFile(dir / "f"), c.offered) << c.size;
  }
  EXPECT_TRUE(OfferAsListFile(dir / "missing"));
}

}  // namespace
}  // namespace kvx
