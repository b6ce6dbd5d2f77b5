#include "batch/ExtractionDestination.h"

#include "image/Extract.h"
#include "shell/IncrementFileName.h"
#include "shell/PathUtils.h"

#include <filesystem>

namespace kvx {

ExtractionDestination::ExtractionDestination(UserInterface& ui, std::string directory, bool increment,
                                             bool overwriteExtract)
    : ui_(ui), directory_(std::move(directory)), increment_(increment), overwriteExtract_(overwriteExtract) {
  // The numbered names are made from the last name of the path.
  while (directory_.size() > 1 && directory_.back() == '/') directory_.pop_back();
}

bool ExtractionDestination::Begin() {
  ask_ = overwriteExtract_;
  return !directory_.empty();
}

bool ExtractionDestination::Put(FatVolume& image) {
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  const TransferOutcome outcome = ExtractWholeImage(ui_, image, directory_, ask_, overwriteExtract_);
  // Files that failed were reported one by one; an image whose tree cannot
  // be read gives nothing at all.
  if (!outcome.ran || outcome.failed > 0) incomplete = true;
  if (increment_ && directory_ != "/") IncrementFileName(directory_, false, true);
  // Cancel in a question stops this destination.
  return !outcome.stopped;
}

}  // namespace kvx
