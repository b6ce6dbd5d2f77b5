#pragma once
// A batch run: images taken one after the other from one source and handed
// to each active destination, through the one current image.

#include "batch/BatchDestination.h"
#include "batch/BatchSetup.h"
#include "batch/BatchSource.h"
#include "batch/DiskTransfers.h"
#include "shell/HeldImage.h"
#include "shell/Status.h"

#include <functional>
#include <string>
#include <vector>

namespace kvx {

class FatVolume;
class UserInterface;

// How a run shows and loads its images; every hook may be empty.
struct BatchHooks {
  // The file list: while an image arrives, and each time it is emptied.
  std::function<void()> refreshView;
  // How an image file of an image-set source is loaded into the image;
  // empty: LoadImageFile with refreshView.
  std::function<Status(const std::string& path, FatVolume& image)> loadImage;
  // Before the source is asked for image `number` (from 1).
  std::function<void(unsigned number)> imageStarting;
  // Image `number` came from the source; the destinations get it next.
  std::function<void(unsigned number, FatVolume& image)> imageTaken;
};

// The run loop over given objects: begin, one image at a time to every
// destination still in the run, a destination whose Put fails drops out
// ("Batch stopped : No target" when none is left), end, and the EndBatch
// notification. The image is emptied before and after each item
// (hooks.refreshView shows it); imageStarting and imageTaken are called
// around each image taken. True when at least one destination began, every
// Put succeeded, every End too, and nothing was left out on the way.
bool RunBatchWith(UserInterface& ui, FatVolume& image, BatchSource& source,
                  const std::vector<BatchDestination*>& destinations, const BatchHooks& hooks = {});

struct BatchOutcome {
  bool done = false;  // as RunBatchWith's result
  HeldImage image = HeldImage::Unchanged;  // Emptied once the run began
};

// Builds the source and the active destinations from the setup (destinations
// in the order image files, extraction, floppies) and runs them.
BatchOutcome RunBatch(UserInterface& ui, FatVolume& image, const BatchSetup& setup, const DiskTransfers& disks = {},
                      const BatchHooks& hooks = {});

}  // namespace kvx
