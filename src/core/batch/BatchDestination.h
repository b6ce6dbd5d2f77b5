#pragma once
// Where the images of a batch run go.

namespace kvx {

class FatVolume;

class BatchDestination {
public:
  virtual ~BatchDestination() = default;
  // Consumes the image; false drops this destination from the run.
  virtual bool Put(FatVolume& image) = 0;
  // False drops it before the first image.
  virtual bool Begin() = 0;
  virtual bool End() = 0;

  // Set when it went on after a failure the person was told about (a file
  // not extracted, a list line not written); the run then does not count
  // as complete.
  bool incomplete = false;
};

}  // namespace kvx
