#include "batch/RunBatch.h"

#include "batch/DirectorySource.h"
#include "batch/ExtractionDestination.h"
#include "batch/FloppySetDestination.h"
#include "batch/FloppySetSource.h"
#include "batch/ImageSetDestination.h"
#include "batch/ImageSetSource.h"
#include "image/FatVolume.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/UserInterface.h"

#include <algorithm>
#include <memory>

namespace kvx {

namespace {

std::unique_ptr<BatchSource> MakeSource(UserInterface& ui, const BatchSetup& setup, const DiskTransfers& disks,
                                        const BatchHooks& hooks) {
  const std::function<void()>& refreshView = hooks.refreshView;
  switch (setup.source) {
    case BatchSourceKind::Floppies:
      return std::make_unique<FloppySetSource>(ui, disks, setup.floppies.drive, setup.floppies.count,
                                               setup.options.ignoreRead, refreshView);
    case BatchSourceKind::Images:
      if (hooks.loadImage) return std::make_unique<ImageSetSource>(ui, setup.images, hooks.loadImage);
      return std::make_unique<ImageSetSource>(ui, setup.images, refreshView);
    case BatchSourceKind::Directory:
      return std::make_unique<DirectorySource>(ui, setup.directory, refreshView);
  }
  return nullptr;
}

}  // namespace

bool RunBatchWith(UserInterface& ui, FatVolume& image, BatchSource& source,
                  const std::vector<BatchDestination*>& destinations, const BatchHooks& hooks) {
  auto clear = [&] {
    image.Clear();
    if (hooks.refreshView) hooks.refreshView();
  };
  clear();
  CancelFlag cancel(ui);
  std::vector<BatchDestination*> active;
  if (source.Begin())
    for (BatchDestination* d : destinations)
      if (d->Begin()) active.push_back(d);
  const bool began = !active.empty();

  bool result = true;
  for (unsigned number = 1; !active.empty() && !cancel.IsSet(); ++number) {
    if (hooks.imageStarting) hooks.imageStarting(number);
    if (!source.Next(image)) break;
    if (hooks.imageTaken) hooks.imageTaken(number, image);
    for (auto it = active.begin(); it != active.end();) {
      if ((*it)->Put(image)) {
        ++it;
      } else {
        it = active.erase(it);
        result = false;
      }
    }
    clear();
    if (active.empty()) ui.Message(LoadText(kTxtBatchNoTarget), "", Buttons::Ok, Icon::Error);
  }
  for (BatchDestination* d : active)
    if (!d->End()) result = false;

  if (source.incomplete || cancel.IsSet()) result = false;
  for (const BatchDestination* d : destinations)
    if (d->incomplete) result = false;
  clear();
  ui.NotifyEvent(SoundEvent::EndBatch, UserInterface::EventCall::Done);
  return began && result;
}

BatchOutcome RunBatch(UserInterface& ui, FatVolume& image, const BatchSetup& setup, const DiskTransfers& disks,
                      const BatchHooks& hooks) {
  const std::unique_ptr<BatchSource> source = MakeSource(ui, setup, disks, hooks);
  if (!source) return {};

  std::vector<std::unique_ptr<BatchDestination>> owned;
  const BatchOptions& o = setup.options;
  if (setup.toImages) owned.push_back(std::make_unique<ImageSetDestination>(ui, setup.imageSet, o.truncIma));
  if (setup.toExtraction)
    owned.push_back(std::make_unique<ExtractionDestination>(ui, setup.extraction.directory,
                                                            setup.extraction.increment, o.overwriteExtract));
  if (setup.toFloppies) {
    const FloppySetDestination::Options floppy{setup.floppySet.copies, setup.floppySet.format,
                                               setup.floppySet.drive,  o.ignoreWrite,
                                               o.verify,               o.checkDiskBeforeWrite};
    owned.push_back(std::make_unique<FloppySetDestination>(ui, disks, floppy));
  }
  std::vector<BatchDestination*> destinations;
  for (const auto& d : owned) destinations.push_back(d.get());
  return {RunBatchWith(ui, image, *source, destinations, hooks), HeldImage::Emptied};
}

}  // namespace kvx
