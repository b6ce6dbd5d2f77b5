#pragma once
// Every file of each image extracted into a host directory, the tree
// recreated; with "increment directories" each image goes into the next
// numbered directory (OUT, OUT2, OUT3, ...).

#include "batch/BatchDestination.h"

#include <string>

namespace kvx {

class UserInterface;

class ExtractionDestination : public BatchDestination {
public:
  ExtractionDestination(UserInterface& ui, std::string directory, bool increment, bool overwriteExtract);
  bool Put(FatVolume& image) override;
  bool Begin() override;
  bool End() override { return true; }

  // Where the next image goes.
  const std::string& directory() const { return directory_; }

private:
  UserInterface& ui_;
  std::string directory_;
  bool increment_;
  bool overwriteExtract_;
  bool ask_ = true;  // the replace question; an All holds for the rest of the run
};

}  // namespace kvx
