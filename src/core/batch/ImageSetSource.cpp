#include "batch/ImageSetSource.h"

#include "imagefile/ImageFile.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/UserInterface.h"

namespace kvx {

ImageSetSource::ImageSetSource(UserInterface& ui, const ImageFileList& list, std::function<void()> refreshView)
    : ui_(ui), list_(list) {
  loader_ = [&ui, refresh = std::move(refreshView)](const std::string& path, FatVolume& image) {
    return LoadImageFile(ui, path, refresh, image);
  };
}

ImageSetSource::ImageSetSource(UserInterface& ui, const ImageFileList& list, Loader loader)
    : ui_(ui), list_(list), loader_(std::move(loader)) {}

bool ImageSetSource::Begin() {
  started_ = false;
  return true;
}

bool ImageSetSource::Next(FatVolume& image) {
  if (!started_) {
    started_ = true;
    cursor_ = 0;
    remaining_ = list_.count();
  }
  if (remaining_ == 0) return false;
  --remaining_;
  const std::string& path = list_.entries()[cursor_++].path;
  const Status loaded = loader_(path, image);
  if (loaded) return true;
  // The run stops at a file it cannot read; say which and why.
  ui_.Message(Explain(FormatTextId(kTxtErrorReadingFile, {path}), loaded), "", Buttons::Ok, Icon::Error);
  incomplete = true;
  return false;
}

}  // namespace kvx
