#pragma once
// The image files of a list, loaded one after the other.

#include "batch/BatchSource.h"
#include "batch/ImageFileList.h"
#include "shell/Status.h"

#include <cstddef>
#include <functional>
#include <string>

namespace kvx {

class UserInterface;

class ImageSetSource : public BatchSource {
public:
  // Loads one image file into the image, or says why it cannot.
  using Loader = std::function<Status(const std::string& path, FatVolume& image)>;

  // Loads with LoadImageFile and the refresh hook.
  ImageSetSource(UserInterface& ui, const ImageFileList& list, std::function<void()> refreshView);
  ImageSetSource(UserInterface& ui, const ImageFileList& list, Loader loader);
  bool Begin() override;
  bool Next(FatVolume& image) override;

private:
  UserInterface& ui_;
  ImageFileList list_;
  Loader loader_;
  std::size_t cursor_ = 0;
  std::size_t remaining_ = 0;
  bool started_ = false;
};

}  // namespace kvx
