// Image files edited and put back: a small host tree and a file injected
// into the directory the input picks, renamed and moved about, and deleted
// again, a directory made
// and removed, the label set and cleared. Afterwards the image, saved and
// loaded again, must hold the tree it started with, and every cluster taken
// must be free again but those the directory grew by.

#include "FuzzCheck.h"
#include "FuzzImage.h"
#include "FuzzSandbox.h"
#include "FuzzUserInterface.h"
#include "ImageWalk.h"

#include "image/HostNames.h"
#include "image/ImageEdits.h"
#include "image/Inject.h"
#include "image/MoveEntry.h"
#include "imagefile/ImageFile.h"

#include <fstream>
#include <filesystem>

namespace kvx::fuzz {
namespace {

constexpr const char* kTreeName = "FUZZTREE";
constexpr const char* kFileName = "ONE.TXT";
constexpr const char* kDirName = "FUZZDIR";
constexpr const char* kLabel = "FUZZ LABEL";
constexpr const char* kRenamedTree = "Renamed tree";
constexpr const char* kMovedFile = "Moved back.txt";

void WriteHostFile(const std::string& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < bytes; ++i) out.put(static_cast<char>('A' + i % 26));
}

// The host files injected, made once per process.
struct HostTree {
  std::string tree, file;
  explicit HostTree(const Sandbox& sandbox) {
    tree = sandbox.scratch() + "/host/" + kTreeName;
    file = sandbox.scratch() + "/host/" + kFileName;
    std::filesystem::create_directories(tree + "/SUB");
    WriteHostFile(tree + "/A.TXT", 100);
    WriteHostFile(tree + "/Long file name.data", 3000);
    WriteHostFile(tree + "/SUB/EMPTY.BIN", 0);
    WriteHostFile(tree + "/SUB/C.DAT", 1500);
    WriteHostFile(file, 700);
  }
};

bool Present(FatVolume& image, const char* hostName) {
  const ShortName n = ShortNameForHost(hostName, image.codePage);
  return image.FindNode(n.name.data(), n.ext.data()) >= 0;
}

// Deletes the entry of the current directory a name names, a directory
// with everything in it.
void DeleteNamed(FatVolume& image, const char* name) {
  const int index = image.FindByName(name);
  if (index >= 0) DeleteTree(image, static_cast<std::size_t>(index));
}

// Renames the injected tree, moves the injected file into it and back out
// under a long name; either step may be refused (a full directory or image).
void RenameAndMove(FatVolume& image) {
  const int tree = image.FindByName(kTreeName);
  if (tree < 0 || !RenameNode(image, static_cast<std::size_t>(tree), kRenamedTree)) return;
  ListEveryDirectory(image);
  const int renamed = image.FindByName(kRenamedTree), file = image.FindByName(kFileName);
  if (renamed < 0 || file < 0) return;
  NodeArray* into = (*image.currentNodes)[static_cast<std::size_t>(renamed)].children.get();
  NodeArray& here = *image.currentNodes;
  if (!into || !MoveNode(image, static_cast<std::size_t>(file), *into)) return;
  KeepCurrentDirectory keep(image);
  const int inside = image.FindByName(kRenamedTree);
  if (inside < 0 || !image.ChangeDirectory(DirectoryMove::Enter, static_cast<std::uint16_t>(inside))) return;
  const int moved = image.FindByName(kFileName);
  Check(moved >= 0, "a moved file is not in its new directory");
  MoveNode(image, static_cast<std::size_t>(moved), here, kMovedFile);
}

// Clusters of the directory a path leads to (0 for the root).
std::size_t DirectoryClusters(FatVolume& image, const std::vector<std::uint16_t>& path) {
  if (path.empty() || !EnterDirectory(image, {path.begin(), path.end() - 1})) return 0;
  std::vector<std::uint16_t> chain;
  image.ChainClusters((*image.currentNodes)[path.back()].cluster, chain);
  return chain.size();
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  static const Sandbox sandbox("image-edit");
  static const HostTree host(sandbox);
  ImageOptions options;
  FuzzUserInterface ui;
  ImageStore image(&ui);
  if (!LoadFuzzTree(data, size, sandbox.scratch() + "/in.ima", ui, image, options)) return 0;
  const TreeListing before = ListEveryDirectory(image);
  const std::vector<std::uint16_t>& where = before.directories[options.choice % before.directories.size()];
  const std::size_t clustersBefore = DirectoryClusters(image, where);
  const std::uint32_t freeBefore = image.FreeClusterCount();
  if (!EnterDirectory(image, where)) return 0;
  // Names met in the image are merged or replaced: nothing to compare then.
  bool fresh = true;
  for (const char* name : {kTreeName, kFileName, kDirName, kRenamedTree, kMovedFile})
    fresh = fresh && !Present(image, name) && image.FindByName(name) < 0;

  InjectHostPaths(ui, image, {host.tree, host.file}, false, true);
  ListEveryDirectory(image);
  RenameAndMove(image);
  ListEveryDirectory(image);
  for (const char* name : {kTreeName, kRenamedTree, kFileName, kMovedFile}) DeleteNamed(image, name);
  if (MakeDirectory(image, kDirName)) {
    ListEveryDirectory(image);
    DeleteNamed(image, kDirName);
  }
  std::string label, padded = kLabel;
  padded.resize(11, ' ');
  if (SetVolumeLabel(image, std::string(kLabel)))
    Check(image.GetVolumeLabel(label) && label == padded, "the label set is not the label read");
  if (SetVolumeLabel(image, std::nullopt)) Check(!image.GetVolumeLabel(label), "a label is left after clearing it");
  const std::uint32_t freeAfter = image.FreeClusterCount();
  const std::size_t clustersAfter = DirectoryClusters(image, where);

  const std::string path = sandbox.scratch() + "/edited.ima";
  Check(SaveImageFile(ui, path, false, image, false), "an edited image cannot be saved");
  ImageStore again(&ui);
  again.codePage = image.codePage;
  Check(LoadImageFile(ui, path, nullptr, again) && again.EnsureTree(), "an edited image does not load");
  if (!fresh) return 0;
  Check(ListEveryDirectory(again).lines == before.lines, "edits put back leave another tree");
  Check(freeBefore - freeAfter == clustersAfter - clustersBefore, "edits put back leave clusters taken");
  return 0;
}
