// Image files rebuilt: defragmented, or converted to the format row the
// input picks. A rebuilt image must hold the same tree, save, load again
// and build its tree.

#include "FuzzCheck.h"
#include "FuzzImage.h"
#include "FuzzSandbox.h"
#include "FuzzUserInterface.h"
#include "ImageWalk.h"

#include "image/ConvertImage.h"
#include "image/FormatTable.h"
#include "imagefile/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  static const Sandbox sandbox("image-rewrite");
  ImageOptions options;
  FuzzUserInterface ui;
  ImageStore image(&ui);
  if (!LoadFuzzTree(data, size, sandbox.scratch() + "/in.ima", ui, image, options)) return 0;
  const TreeListing before = ListEveryDirectory(image);

  // Choices 0-9 convert to that row, the others defragment.
  const bool change = options.choice < kChoiceRowCount;
  ImageStore rebuilt(&ui);
  rebuilt.codePage = image.codePage;
  if (!ConvertImage(image, rebuilt, change, options.choice)) return 0;
  Check(rebuilt.EnsureTree(), "a rebuilt image has no tree");
  Check(ListEveryDirectory(rebuilt).lines == before.lines, "a rebuilt image holds another tree");

  const std::string path = sandbox.scratch() + "/rebuilt.ima";
  Check(SaveImageFile(ui, path, (options.choice & 1) != 0, rebuilt, false), "a rebuilt image cannot be saved");
  ImageStore again(&ui);
  again.codePage = image.codePage;
  Check(LoadImageFile(ui, path, nullptr, again), "a rebuilt image does not load");
  Check(again.EnsureTree(), "a rebuilt image, loaded, has no tree");
  Check(ListEveryDirectory(again).lines == before.lines, "a rebuilt image, loaded, holds another tree");
  return 0;
}
