#include "BatchTally.h"

#include "DirectoryListing.h"
#include "TerminalProgress.h"

#include "image/FatVolume.h"

namespace kvx::cli {

BatchTally::BatchTally(CliUserInterface& ui, const BatchSetup& setup) : ui_(ui) {
  unit_ = setup.source == BatchSourceKind::Floppies ? "floppy" : "image";
  if (setup.source == BatchSourceKind::Floppies) of_ = setup.floppies.count;
  if (setup.source == BatchSourceKind::Images) of_ = setup.images.count();
}

BatchHooks BatchTally::Hooks() {
  BatchHooks hooks;
  hooks.imageStarting = [this](unsigned number) { ui_.SetPlace(Place(number)); };
  hooks.imageTaken = [this](unsigned, FatVolume& image) {
    ++images_;
    const TreeCounts counts = CountTree(image);
    files_ += counts.files;
    bytes_ += counts.bytes;
    imageBytes_ += image.imageSize;
  };
  return hooks;
}

std::string BatchTally::Place(unsigned number) const {
  std::string place = unit_ + " " + std::to_string(number);
  if (of_) place += " of " + std::to_string(*of_);
  if (imageBytes_ != 0) {
    place += ", " + HumanBytes(imageBytes_);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    if (const std::string rate = HumanRate(imageBytes_, seconds); !rate.empty()) place += " at " + rate;
  }
  return place;
}

int BatchTally::Finish(Context& ctx, bool complete, bool json, const Json& more) {
  ui_.SetPlace("");
  if (json) {
    Json document = JsonDocument();
    document["complete"] = complete;
    document["images"] = images_;
    document["files"] = files_;
    document["bytes"] = bytes_;
    document["failures"] = ui_.failures;
    document.update(more);
    PrintJson(ctx.out, document);
  } else {
    ui_.Summary("batch: " + std::to_string(images_) + (images_ == 1 ? " image, " : " images, ") +
                std::to_string(files_) + (files_ == 1 ? " file, " : " files, ") + std::to_string(bytes_) +
                " bytes, " + std::to_string(ui_.failures) + (ui_.failures == 1 ? " failure" : " failures"));
  }
  return complete ? kExitOk : kExitFailed;
}

}  // namespace kvx::cli
