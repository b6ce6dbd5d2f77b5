#pragma once
// Each image saved as an image file under a numbered name (DISK1.IMA,
// DISK2.IMA, ...), optionally listed in an image list file as it goes.

#include "batch/BatchDestination.h"
#include "batch/ListFileWriter.h"
#include "shell/DeferredFlush.h"

#include <optional>
#include <string>

namespace kvx {

class UserInterface;
struct ImageSetTarget;

class ImageSetDestination : public BatchDestination {
public:
  ImageSetDestination(UserInterface& ui, const ImageSetTarget& target, bool truncIma);
  bool Put(FatVolume& image) override;
  bool Begin() override;
  bool End() override;

  // The name the next image gets.
  const std::string& fileName() const { return fileName_; }

private:
  // Ends the list: the comment, if one was set, then closes it. When the
  // destination drops out, this runs at once, so the list names exactly the
  // images that were saved.
  bool FinishList();
  void ReportListFailure();
  bool WriteListLine(const std::string& text);
  // New images are saved without a flush each; at the end (or when the set
  // drops out) the saved images and the list are flushed together.
  void SyncSaved();

  UserInterface& ui_;
  std::string fileName_;
  std::string listFile_;
  std::optional<std::string> comment_;
  bool replaceListFile_;
  bool truncIma_;
  ListFileWriter list_;
  bool writingList_ = false;
  bool listFailureShown_ = false;
  DeferredFlush saved_;  // images and list not yet flushed
};

}  // namespace kvx
