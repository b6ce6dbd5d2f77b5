#pragma once
// A host directory tree packed into as many new images as it takes; with
// "increment directories" the run goes on with the next numbered directory
// (D, D2, D3, ...), up to a maximum number of increments.

#include "batch/BatchSource.h"
#include "batch/HostTreeTable.h"

#include "shell/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kvx {

class UserInterface;
struct DirectorySourceSetup;

class DirectorySource : public BatchSource {
public:
  DirectorySource(UserInterface& ui, const DirectorySourceSetup& setup, std::function<void()> refreshView);
  bool Begin() override;
  bool Next(FatVolume& image) override;

  // The directory being packed.
  const std::string& directory() const { return root_; }

private:
  enum class Fill { Placed, Nothing, Cancelled };
  bool ScanRoot();
  Fill FillImage(FatVolume& image);
  // Tells about a file that fits no image; false when the person cancels.
  bool ReportUnplaceable(const std::string& hostPath, const Status& why);

  UserInterface& ui_;
  std::string root_;
  bool increment_;
  std::uint16_t maxIncrements_;
  std::size_t formatRow_;
  std::function<void()> refreshView_;
  HostTreeTable table_;
  bool allDone_ = false;
  std::uint16_t increments_ = 0;
};

}  // namespace kvx
