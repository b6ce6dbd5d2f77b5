#pragma once
// Where the images of a batch run come from, one after the other.

namespace kvx {

class FatVolume;

class BatchSource {
public:
  virtual ~BatchSource() = default;
  // False: nothing runs.
  virtual bool Begin() = 0;
  // Puts the next item into the image; false when there is none or it failed.
  virtual bool Next(FatVolume& image) = 0;

  // Set when something was left out after the person was told (a file that
  // could not be read or packed); the run then does not count as complete.
  bool incomplete = false;
};

}  // namespace kvx
