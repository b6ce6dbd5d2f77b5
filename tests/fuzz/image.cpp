// Image files: load, build the tree, list every directory in every order,
// extract everything and check nothing lands outside the target directory;
// a save cut after the last used cylinder must load again.

#include "FuzzCheck.h"
#include "FuzzImage.h"
#include "FuzzSandbox.h"
#include "FuzzUserInterface.h"
#include "ImageWalk.h"
#include "KnownFaults.h"

#include "image/Extract.h"
#include "imagefile/ImageFile.h"

namespace kvx::fuzz {
namespace {

constexpr unsigned kFlatExtraction = 0x1;  // choice bits
constexpr unsigned kSaveCut = 0x2;
constexpr unsigned kAskBeforeReplacing = 0x4;

void ExtractAll(FuzzUserInterface& ui, ImageStore& image, const ImageOptions& options, const std::string& out) {
  const bool ask = (options.choice & kAskBeforeReplacing) != 0;
  if (options.choice & kFlatExtraction) {
    std::vector<ListEntry> items;
    image.ChangeDirectory(DirectoryMove::Root);
    if (image.FillListEntries(kSortDiskOrder, items))
      ExtractEntries(ui, image, items, out, ExtractMethod::Flat, ExtractMethod::Flat, ask);
  } else {
    ExtractWholeImage(ui, image, out, ask);
  }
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
  ImageOptions options;
  FuzzUserInterface ui;
  ImageStore image(&ui);
  if (!LoadFuzzImage(data, size, sandbox.scratch() + "/in.ima", ui, image, options)) return 0;
  ui.SetAnswer(options.answer);
  image.FreeBytes();
  std::string label;
  image.GetVolumeLabel(label);
  if (!image.EnsureTree() || HitsKnownFault(image)) return 0;
  ListEveryDirectory(image);
  ExtractAll(ui, image, options, sandbox.out());
  sandbox.CheckAndEmptyOut();
  if (options.choice & kSaveCut) SaveCutAndReload(ui, image, sandbox.scratch() + "/cut.ima");
  return 0;
}
