#include "image/ConvertImage.h"
#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvx {
namespace {

using test::ImageBuilder;
using test::RawEntry;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kRow360 = 3, kRow720 = 4, kRow12 = 5, kRow144 = 6, kRow288 = 7, kRow820 = 8,
                      kRow172 = 9;

std::unique_ptr<ImageStore> MakeImage(std::size_t row) {
  auto image = std::make_unique<ImageStore>();
  EXPECT_TRUE(CreateEmptyImage(*image, row));
  // Parsed, so the layout fields can be read at once.
  EXPECT_TRUE(image->ParseBootSector());
  return image;
}

std::string Pattern(std::size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * (seed * 2 + 1) + i / 251 + seed) & 0xFF);
  return s;
}

Bytes Raw(FatVolume& image, std::uint32_t offset, std::uint32_t length) {
  Bytes b(length);
  image.ReadBytes(offset, length, b.data());
  return b;
}

// The raw entries of the root (dirCluster 0) or of a subdirectory's chain.
Bytes RawDirectory(FatVolume& image, std::uint16_t dirCluster) {
  if (dirCluster == 0) return Raw(image, image.rootStart, image.rootEntries * 32);
  std::uint32_t length = 0;
  Bytes bytes;
  EXPECT_TRUE(image.ReadChain(dirCluster, length, bytes));
  return bytes;
}

// Marks an entry deleted and frees its chain, as deleting a file does.
void DeleteEntry(FatVolume& image, std::uint16_t dirCluster, const std::string& name11) {
  const Bytes dir = RawDirectory(image, dirCluster);
  std::vector<std::uint32_t> offsets;
  if (dirCluster == 0) {
    for (std::uint32_t i = 0; i < image.rootEntries; ++i) offsets.push_back(image.rootStart + i * 32);
  } else {
    std::vector<std::uint16_t> chain;
    image.ChainClusters(dirCluster, chain);
    for (std::uint16_t c : chain)
      for (std::uint32_t i = 0; i < image.clusterBytes / 32; ++i) offsets.push_back(image.ClusterOffset(c) + i * 32);
  }
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    if (std::memcmp(dir.data() + i * 32, name11.data(), 11) != 0) continue;
    const std::uint8_t deleted = 0xE5;
    image.WriteBytes(offsets[i], 1, &deleted);
    const std::uint16_t first = boot::Get16(dir.data() + i * 32, entry::kCluster);
    if (first != 0) image.FreeChain(first);
    return;
  }
  ADD_FAILURE() << "no entry " << name11;
}

// A label entry in the root and the same label in the boot sector, as DOS
// keeps them.
void AddLabel(FatVolume& image, const std::string& label11) {
  ImageBuilder(image).AddRaw(0, RawEntry(label11, attr::kVolumeLabel));
  image.WriteBytes(boot::kVolumeLabel, 11, reinterpret_cast<const std::uint8_t*>(label11.data()));
}

// One file or directory of the tree, in depth-first order.
struct Item {
  std::string path;
  std::uint8_t attr = 0;
  std::uint16_t date = 0, time = 0;
  std::uint32_t size = 0;
  std::uint16_t cluster = 0;
  std::string content;
  std::vector<std::uint16_t> chain;
  bool IsDirectory() const { return (attr & attr::kDirectory) != 0; }
};

std::string NodeName(const DirNode& n) {
  std::string base(n.name.begin(), n.name.end()), ext(n.ext.begin(), n.ext.end());
  base.erase(base.find_last_not_of(' ') + 1);
  ext.erase(ext.find_last_not_of(' ') + 1);
  return ext.empty() ? base : base + "." + ext;
}

void Walk(FatVolume& image, const NodeArray& nodes, const std::string& prefix, std::vector<Item>& out) {
  for (const DirNode& n : nodes) {
    if (n.IsDot() || n.IsDotDot()) continue;
    Item item{prefix + NodeName(n), n.attr, n.date, n.time, n.size, n.cluster, {}, {}};
    if (n.cluster != 0) image.ChainClusters(n.cluster, item.chain);
    if (!n.IsDirectory() && n.size != 0) {
      std::uint32_t length = n.size;
      Bytes bytes;
      image.ReadChain(n.cluster, length, bytes);
      item.content.assign(bytes.begin(), bytes.end());
    }
    out.push_back(item);
    if (n.IsDirectory() && n.children) Walk(image, *n.children, item.path + "/", out);
  }
}

std::vector<Item> Tree(FatVolume& image) {
  std::vector<Item> items;
  EXPECT_TRUE(image.EnsureTree()) << image.TreeStatus().Text();
  if (image.rootNodes) Walk(image, *image.rootNodes, "", items);
  return items;
}

const Item& Find(const std::vector<Item>& items, const std::string& path) {
  for (const Item& item : items)
    if (item.path == path) return item;
  ADD_FAILURE() << "no " << path;
  static const Item missing{};
  return missing;
}

void ExpectSameFiles(const std::vector<Item>& before, const std::vector<Item>& after) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i].path);
    EXPECT_EQ(after[i].path, before[i].path);
    EXPECT_EQ(after[i].attr, before[i].attr);
    EXPECT_EQ(after[i].date, before[i].date);
    EXPECT_EQ(after[i].time, before[i].time);
    EXPECT_EQ(after[i].size, before[i].size);
    EXPECT_TRUE(after[i].content == before[i].content);
  }
}

// Every chain contiguous, one after the other from cluster 2 in tree order,
// each file exactly as long as its size needs, the rest of the disk free.
void ExpectPacked(FatVolume& image, const std::vector<Item>& items) {
  std::vector<std::uint16_t> all;
  for (const Item& item : items) {
    if (!item.IsDirectory()) {
      EXPECT_EQ(item.chain.size(), image.ClustersFor(item.size)) << item.path;
    }
    all.insert(all.end(), item.chain.begin(), item.chain.end());
  }
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], i + 2) << "position " << i;
  EXPECT_EQ(image.FreeClusterCount(), image.dataClusters - all.size());
}

void ExpectCleared(FatVolume& image) {
  EXPECT_FALSE(image.imagePresent);
  EXPECT_FALSE(image.fileSystemReady);
  EXPECT_EQ(image.imageSize, 0u);
  EXPECT_EQ(image.fatEntryCount(), 0u);
}

// fsck.fat finds the saved image clean and mcopy extracts every file as we read it.
void ExpectPeersAgree(FatVolume& image, const std::vector<Item>& items) {
  if (!test::HaveProgram("fsck.fat") || !test::HaveProgram("mcopy")) GTEST_SKIP() << "fsck.fat or mcopy missing";
  test::TempDir dir;
  test::ScriptedUserInterface ui;
  const std::string img = dir / "converted.ima";
  ASSERT_TRUE(SaveImageFile(ui, img, false, image));
  const test::CommandResult fsck = test::RunCommand("fsck.fat -n " + test::ShellQuote(img));
  EXPECT_EQ(fsck.exitCode, 0) << fsck.out << fsck.err;
  const std::string out = dir / "out";
  std::filesystem::create_directories(out);
  const test::CommandResult copy =
      test::RunCommand("mcopy -s -n -i " + test::ShellQuote(img) + " '::/*' " + test::ShellQuote(out));
  ASSERT_EQ(copy.exitCode, 0) << copy.err;
  std::size_t expected = 0, extracted = 0;
  for (const Item& item : items) {
    if (item.IsDirectory() || (item.attr & attr::kVolumeLabel)) continue;
    ++expected;
    EXPECT_TRUE(test::ReadFileBytes(out + "/" + item.path) == Bytes(item.content.begin(), item.content.end()))
        << item.path;
  }
  for (const auto& e : std::filesystem::recursive_directory_iterator(out))
    if (e.is_regular_file()) ++extracted;
  EXPECT_EQ(extracted, expected);
}

// What a failed conversion must leave alone: the bytes, the tree and the
// current directory.
struct Snapshot {
  explicit Snapshot(ImageStore& image)
      : bytes(Raw(image, 0, image.imageSize)), tree(Tree(image)), path(image.currentPath),
        listCount(image.ListCount()) {}
  void ExpectSame(ImageStore& image) const {
    EXPECT_TRUE(image.imagePresent);
    EXPECT_TRUE(Raw(image, 0, image.imageSize) == bytes);
    EXPECT_EQ(image.currentPath, path);
    EXPECT_EQ(image.ListCount(), listCount);
    ExpectSameFiles(tree, Tree(image));
  }
  Bytes bytes;
  std::vector<Item> tree;
  std::string path;
  std::uint32_t listCount;
};

// --- defragmenting ---------------------------------------------------------

TEST(ConvertImage, DefragmentingPacksTheTreeAndDropsDeletedRootEntries) {
  auto old = MakeImage(kRow144);
  old->codePage = 850;
  ImageBuilder build(*old);
  AddLabel(*old, "FLOPPY DISK");
  build.AddFile(0, "A.TXT", Pattern(1500, 1), 0x21, 0x1234, 0x4321);
  build.AddFile(0, "B.TXT", Pattern(1024, 2));
  build.AddFile(0, "BIG.BIN", Pattern(200 * 512, 3));
  const std::uint16_t sub = build.AddDirectory(0, "SUB");
  build.AddFile(sub, "X.DAT", Pattern(700, 4));
  build.AddFile(sub, "GONE.DAT", Pattern(600, 5));
  const std::uint16_t inner = build.AddDirectory(sub, "INNER");
  build.AddFile(inner, "DEEP.TXT", Pattern(900, 6));
  build.AddFile(0, "LAST.TXT", Pattern(3000, 7));
  // Holes in the middle: later files fill them and run on past LAST.TXT.
  DeleteEntry(*old, 0, "B       TXT");
  DeleteEntry(*old, sub, "GONE    DAT");
  build.AddFile(0, "C.TXT", Pattern(5000, 8));
  DeleteEntry(*old, 0, "BIG     BIN");
  build.AddFile(sub, "D.DAT", Pattern(1600, 9));
  build.AddFile(0, "EMPTY.TXT", "");
  build.Refresh();

  const std::vector<Item> before = Tree(*old);
  ASSERT_GT(Find(before, "C.TXT").chain.back(), Find(before, "LAST.TXT").chain.back());
  const Bytes oldBoot = Raw(*old, 0, 512);
  const Bytes oldSub = RawDirectory(*old, sub);
  const std::uint32_t oldTruncated = TruncatedImageSize(*old);

  ImageStore fresh;
  ASSERT_TRUE(ConvertImage(*old, fresh, false, 0));
  ExpectCleared(*old);
  EXPECT_TRUE(fresh.imagePresent);
  EXPECT_TRUE(fresh.fileSystemReady);
  EXPECT_EQ(fresh.codePage, 850);
  EXPECT_TRUE(Raw(fresh, 0, 512) == oldBoot);

  const std::vector<Item> after = Tree(fresh);
  ExpectSameFiles(before, after);
  ExpectPacked(fresh, after);
  EXPECT_LT(TruncatedImageSize(fresh), oldTruncated);

  // The root keeps its live entries in order, with no deleted ones between.
  const Bytes root = RawDirectory(fresh, 0);
  const char* names[] = {"FLOPPY DISK", "A       TXT", "SUB        ", "LAST    TXT", "C       TXT", "EMPTY   TXT"};
  for (std::size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(std::string(root.begin() + i * 32, root.begin() + i * 32 + 11), names[i]);
  EXPECT_EQ(root[std::size(names) * 32], 0);

  // Subdirectories keep their deleted entries where they were; "." and ".."
  // point at the new clusters.
  const Item& newSub = Find(after, "SUB");
  const Bytes subBytes = RawDirectory(fresh, newSub.cluster);
  EXPECT_EQ(boot::Get16(subBytes.data(), entry::kCluster), newSub.cluster);
  EXPECT_EQ(boot::Get16(subBytes.data() + 32, entry::kCluster), 0);
  EXPECT_EQ(subBytes[3 * 32], entry::kDeleted);
  EXPECT_TRUE(std::equal(subBytes.begin() + 96, subBytes.begin() + 128, oldSub.begin() + 96));
  const Bytes innerBytes = RawDirectory(fresh, Find(after, "SUB/INNER").cluster);
  EXPECT_EQ(boot::Get16(innerBytes.data() + 32, entry::kCluster), newSub.cluster);

  ExpectPeersAgree(fresh, after);
}

// --- changing the cluster size -------------------------------------------

TEST(ConvertImage, HalvingThenDoublingTheClusterCountKeepsEveryByte) {
  auto old = MakeImage(kRow144);
  ImageBuilder build(*old);
  const std::size_t sizes[] = {1, 512, 513, 1024, 1025, 40000, 0};
  for (std::size_t i = 0; i < std::size(sizes); ++i)
    build.AddFile(0, "F" + std::to_string(i) + ".BIN", Pattern(sizes[i], static_cast<unsigned>(i)));
  // One full 512-byte cluster (no end mark): on 720K its second half must read as zeros.
  const std::uint16_t full = build.AddDirectory(0, "FULL");
  for (int i = 0; i < 14; ++i) build.AddFile(full, "N" + std::to_string(i) + ".TXT", Pattern(10 + i, i));
  // Two clusters, 20 entries: one cluster on 720K, two again on 1.44M.
  const std::uint16_t wide = build.AddDirectory(0, "WIDE", 2);
  for (int i = 0; i < 18; ++i) build.AddFile(wide, "W" + std::to_string(i) + ".TXT", Pattern(600, i));
  build.Refresh();
  const std::vector<Item> before = Tree(*old);

  ImageStore small;
  ASSERT_TRUE(ConvertImage(*old, small, true, kRow720));
  EXPECT_EQ(small.clusterBytes, 1024u);
  const std::vector<Item> packed = Tree(small);
  ExpectSameFiles(before, packed);
  ExpectPacked(small, packed);
  EXPECT_EQ(Find(packed, "F5.BIN").chain.size(), 40u);  // 79 old clusters
  EXPECT_EQ(Find(packed, "FULL").chain.size(), 1u);
  EXPECT_EQ(Find(packed, "WIDE").chain.size(), 1u);
  ExpectPeersAgree(small, packed);

  ImageStore back;
  ASSERT_TRUE(ConvertImage(small, back, true, kRow144));
  EXPECT_EQ(back.clusterBytes, 512u);
  const std::vector<Item> split = Tree(back);
  ExpectSameFiles(before, split);
  ExpectPacked(back, split);
  EXPECT_EQ(Find(split, "WIDE").chain.size(), 2u);
  ExpectPeersAgree(back, split);
}

// --- changing format -----------------------------------------------------

TEST(ConvertImage, FormatPairsTakeTheNewGeometryAndKeepTheRest) {
  struct Pair {
    std::size_t from, to;
  } pairs[] = {{kRow360, kRow12}, {kRow720, kRow144}, {kRow144, kRow288}, {kRow172, kRow820}, {kRow12, kRow360}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(FormatTable[p.from].choiceText) + " -> " + std::string(FormatTable[p.to].choiceText));
    auto old = MakeImage(p.from);
    ImageBuilder build(*old);
    build.AddFile(0, "README.TXT", Pattern(3000, 1));
    AddLabel(*old, "PAIRS      ");
    const std::uint16_t dir = build.AddDirectory(0, "DIR");
    const std::uint16_t sub2 = build.AddDirectory(dir, "SUB2");
    build.AddFile(sub2, "DEEP.BIN", Pattern(5000, 2));
    build.AddFile(dir, "NOTE.TXT", Pattern(10, 3));
    build.AddFile(0, "EMPTY", "");
    build.Refresh();
    const std::vector<Item> before = Tree(*old);
    Bytes expectedBoot = Raw(*old, 0, 512);
    BuildParameterBlock(p.to, expectedBoot.data());
    const RowParameters params = ParametersForRow(p.to);

    ImageStore fresh;
    ASSERT_TRUE(ConvertImage(*old, fresh, true, p.to));
    // Only the parameter block changed: OEM name, serial, label field and boot code stay.
    EXPECT_TRUE(Raw(fresh, 0, 512) == expectedBoot);
    EXPECT_EQ(fresh.imageSize, params.ImageBytes());
    EXPECT_EQ(fresh.rootEntries, params.rootEntries);
    for (std::uint32_t copy = 0; copy < fresh.fatCount; ++copy)
      EXPECT_TRUE(Raw(fresh, fresh.fatStart + copy * fresh.fatBytes, 3) == (Bytes{params.media, 0xFF, 0xFF}));
    std::string label;
    EXPECT_TRUE(fresh.GetVolumeLabel(label));
    EXPECT_EQ(label, "PAIRS      ");

    const std::vector<Item> after = Tree(fresh);
    ExpectSameFiles(before, after);
    ExpectPacked(fresh, after);
    ExpectPeersAgree(fresh, after);
  }
}

// --- refusals --------------------------------------------------------------

TEST(ConvertImage, LiveRootEntriesMustFitTheNewRoot) {
  enum Extra { kNothing, kLabel, kDirectory };  // one more live root entry
  struct Case {
    int files, deleted;
    Extra extra;
    bool accepted;
  } cases[] = {{130, 0, kNothing, false}, {113, 0, kNothing, false}, {112, 0, kNothing, true},
               {112, 18, kNothing, true},  {112, 0, kLabel, false},    {111, 0, kDirectory, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + " files, " + std::to_string(c.deleted) + " deleted, extra " +
                 std::to_string(c.extra));
    auto old = MakeImage(kRow144);
    ImageBuilder build(*old);
    auto name = [](int i, const char* ext) {
      std::string digits = std::to_string(1000 + i).substr(1);
      return "F" + digits + ext;
    };
    for (int i = 0; i < c.files + c.deleted; ++i) build.AddFile(0, name(i, ".TXT"), "");
    if (c.extra == kLabel) AddLabel(*old, "ROOT LABEL ");
    // The directory's own entries do not count against the root.
    if (c.extra == kDirectory) {
      const std::uint16_t dir = build.AddDirectory(0, "DIR", 2);
      for (int i = 0; i < 20; ++i) build.AddFile(dir, name(i, ".TXT"), "");
    }
    // Deleted entries spread among the live ones.
    for (int j = 0; j < c.deleted; ++j) DeleteEntry(*old, 0, name(2 * j + 1, "    TXT"));
    build.Refresh();
    const Snapshot snapshot(*old);

    ImageStore fresh;
    ASSERT_EQ(ConvertImage(*old, fresh, true, kRow720).ok(), c.accepted);
    if (!c.accepted) {
      snapshot.ExpectSame(*old);
      ExpectCleared(fresh);
      continue;
    }
    EXPECT_EQ(fresh.rootEntries, 112u);
    ExpectSameFiles(snapshot.tree, Tree(fresh));
    const Bytes root = RawDirectory(fresh, 0);
    const int live = c.files + (c.extra != kNothing ? 1 : 0);
    for (int i = 0; i < live; ++i) EXPECT_NE(root[i * 32], entry::kDeleted) << i;
  }
}

TEST(ConvertImage, NeedingTheWholeFreeSpaceIsRefused) {
  struct Case {
    std::size_t from, to;
    std::uint32_t clusters;  // of the new format
    bool accepted;
  } cases[] = {
      {kRow144, kRow720, 713, false},
      {kRow144, kRow720, 712, true},
      {kRow144, kRow144, 2847, false},
      {kRow144, kRow144, 2846, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.to) + ": " + std::to_string(c.clusters) + " clusters");
    auto old = MakeImage(c.from);
    const std::uint32_t newCluster = ParametersForRow(c.to).sectorsPerCluster * 512u;
    ImageBuilder(*old).AddFile(0, "FILL.BIN", Pattern(c.clusters * newCluster, 1));
    const Snapshot snapshot(*old);

    ImageStore fresh;
    ASSERT_EQ(ConvertImage(*old, fresh, c.from != c.to, c.to).ok(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(fresh.FreeClusterCount(), 1u);
      ExpectSameFiles(snapshot.tree, Tree(fresh));
    } else {
      snapshot.ExpectSame(*old);
      ExpectCleared(fresh);
    }
  }
}

// A root file FILE.BIN (3 clusters from `file`) and SUB/OTHER.BIN (2 clusters
// from `other`); each case damages them in one way.
TEST(ConvertImage, DamagedChainsAreRefusedAndTheOldImageIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(ImageStore&, std::uint16_t file, std::uint16_t other, std::uint16_t sub)> damage;
  } cases[] = {
      {"chain loops", [](ImageStore& i, std::uint16_t f, auto, auto) { i.SetFatEntry(f + 2, f); }},
      {"chain meets a free entry", [](ImageStore& i, std::uint16_t f, auto, auto) { i.SetFatEntry(f + 1, 0); }},
      {"chain leaves the volume", [](ImageStore& i, std::uint16_t f, auto, auto) { i.SetFatEntry(f + 1, 3000); }},
      {"chain leaves the table", [](ImageStore& i, std::uint16_t f, auto, auto) { i.SetFatEntry(f + 1, 4000); }},
      {"two files share clusters",
       [](ImageStore& i, std::uint16_t f, std::uint16_t o, auto) { i.SetFatEntry(o, f + 1); }},
      {"first cluster out of range",
       [](ImageStore& i, auto, auto, std::uint16_t) {
         ImageBuilder(i).AddRaw(0, RawEntry("FAR.BIN", 0x20, 4000, 100));
       }},
      {"a size but no cluster",
       [](ImageStore& i, auto, auto, std::uint16_t s) { ImageBuilder(i).AddRaw(s, RawEntry("NONE.BIN", 0x20, 0, 100)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto old = MakeImage(kRow144);
    ImageBuilder build(*old);
    const std::uint16_t file = build.AddFile(0, "FILE.BIN", Pattern(1500, 1));
    const std::uint16_t sub = build.AddDirectory(0, "SUB");
    const std::uint16_t other = build.AddFile(sub, "OTHER.BIN", Pattern(1000, 2));
    c.damage(*old, file, other, sub);
    old->WriteFat();
    build.Refresh();
    ASSERT_TRUE(old->ChangeDirectoryByName("sub"));
    const Snapshot snapshot(*old);

    ImageStore fresh;
    EXPECT_FALSE(ConvertImage(*old, fresh, true, kRow720));
    snapshot.ExpectSame(*old);
    ExpectCleared(fresh);
  }
}

TEST(ConvertImage, MissingImageBadRowOrSameObjectIsRefused) {
  ImageStore empty, fresh;
  EXPECT_FALSE(ConvertImage(empty, fresh, false, 0));
  ExpectCleared(fresh);
  auto old = MakeImage(kRow144);
  EXPECT_FALSE(ConvertImage(*old, fresh, true, FormatTable.size()));
  EXPECT_TRUE(old->imagePresent);
  ExpectCleared(fresh);
  EXPECT_FALSE(ConvertImage(*old, *old, false, 0));
  EXPECT_TRUE(old->imagePresent);
}

// --- chains shorter than their file ----------------------------------------

// A file whose chain ends before its size (an end mark or a bad-cluster
// mark too early) is damage; rewriting would hide it behind zeros.
TEST(ConvertImage, ChainShorterThanItsFileIsRefused) {
  struct Case {
    std::size_t from, to;
    std::uint16_t mark;  // what ends the chain
    std::uint32_t size;
  } cases[] = {{kRow144, kRow144, kFatEndMark, 3072}, {kRow144, kRow720, kFatEndMark, 3072},
               {kRow720, kRow144, kFatEndMark, 3072}, {kRow144, kRow144, 0xFFF7, 3072},
               {kRow720, kRow144, kFatEndMark, 1025}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " size " + std::to_string(c.size));
    auto old = MakeImage(c.from);
    ImageBuilder build(*old);
    const std::uint16_t first = build.AllocateChain(1);
    old->SetFatEntry(first, c.mark);
    old->WriteFat();
    build.AddRaw(0, RawEntry("SHORT.BIN", 0x20, first, c.size));
    build.AddFile(0, "AFTER.TXT", Pattern(700, 8));
    build.Refresh();
    const Bytes before = Raw(*old, 0, old->imageSize);

    ImageStore fresh;
    const Status converted = ConvertImage(*old, fresh, c.from != c.to, c.to);
    EXPECT_EQ(converted.cause(), Cause::ImageDamaged);
    EXPECT_EQ(converted.subject(), "\\short.bin") << "the file is named";
    EXPECT_FALSE(fresh.imagePresent);
    EXPECT_TRUE(Raw(*old, 0, old->imageSize) == before) << "the old image stays as it was";
  }
}

}  // namespace
}  // namespace kvx
