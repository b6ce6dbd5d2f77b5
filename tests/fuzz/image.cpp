// Image files: load, build the tree, list every directory in every order,
// extract everything and check nothing lands outside the target directory;
// a save cut after the last used cylinder must load again. A file read in
// place, as the batch reads it, must be accepted as loading accepts it and
// show the same tree.

#include "FuzzCheck.h"
#include "FuzzImage.h"
#include "FuzzSandbox.h"
#include "FuzzUserInterface.h"
#include "ImageWalk.h"

#include "batch/ImageFileView.h"
#include "image/Extract.h"
#include "imagefile/ImageFile.h"

namespace kvx::fuzz {
namespace {

constexpr unsigned kFlatExtraction = 0x1;  // choice bits
constexpr unsigned kSaveCut = 0x2;
constexpr unsigned kAskBeforeReplacing = 0x4;

void ExtractAll(FuzzUserInterface& ui, FatVolume& image, const ImageOptions& options, const Sandbox& sandbox) {
  const bool ask = (options.choice & kAskBeforeReplacing) != 0;
  if (options.choice & kFlatExtraction) {
    std::vector<ListEntry> items;
    image.ChangeDirectory(DirectoryMove::Root);
    if (image.FillListEntries(kSortDiskOrder, items))
      ExtractEntries(ui, image, items, sandbox.out(), ExtractMethod::Flat, ExtractMethod::Flat, ask);
  } else {
    ExtractWholeImage(ui, image, sandbox.out(), ask);
  }
  sandbox.CheckAndEmptyOut();
}

void SaveCutAndReload(FuzzUserInterface& ui, ImageStore& image, const std::string& path) {
  if (!SaveImageFile(ui, path, true, image, false)) return;
  ImageStore again(&ui);
  again.codePage = image.codePage;
  Check(LoadImageFile(ui, path, nullptr, again), "an image saved cut does not load again");
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  static const Sandbox sandbox("image");
  const std::string file = sandbox.scratch() + "/in.ima";
  ImageOptions options;
  FuzzUserInterface ui;
  ImageStore image(&ui);
  const bool loaded = LoadFuzzImage(data, size, file, ui, image, options);
  ui.SetAnswer(options.answer);
  ImageFileView view;
  view.SetUserInterface(&ui);
  view.codePage = options.codePage;
  if (options.throughFile) Check(view.Open(file).ok() == loaded, "reading in place accepts other files than loading");
  if (!loaded) return 0;

  image.FreeBytes();
  std::string label;
  image.GetVolumeLabel(label);
  if (!image.EnsureTree()) return 0;
  const TreeListing listing = ListEveryDirectory(image);
  ExtractAll(ui, image, options, sandbox);
  if (options.throughFile) {
    Check(view.EnsureTree(), "read in place, the image has no tree");
    Check(ListEveryDirectory(view).lines == listing.lines, "read in place, the image holds another tree");
    ExtractAll(ui, view, options, sandbox);
  }
  if (options.choice & kSaveCut) SaveCutAndReload(ui, image, sandbox.scratch() + "/cut.ima");
  return 0;
}
