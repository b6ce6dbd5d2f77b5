#pragma once
// Where a batch run stands and what it moved: the place shown before every
// progress line ("image 12 of 200, 16.2 MB at 2.1 MB/s") and the closing
// summary, one line or JSON.

#include "Command.h"
#include "JsonOutput.h"

#include "batch/BatchSetup.h"
#include "batch/RunBatch.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kvx::cli {

class BatchTally {
public:
  BatchTally(CliUserInterface& ui, const BatchSetup& setup);
  // The hooks that keep the tally; the others are left empty.
  BatchHooks Hooks();
  // The run's exit status, after the summary: one line on standard error
  // (none with -q), or the JSON document with `more` fields added.
  int Finish(Context& ctx, bool complete, bool json, const Json& more = Json::object());

private:
  std::string Place(unsigned number) const;

  CliUserInterface& ui_;
  std::string unit_;              // "image" or "floppy"
  std::optional<std::size_t> of_; // how many the source holds, when known
  std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
  unsigned images_ = 0;
  std::uint64_t files_ = 0, bytes_ = 0, imageBytes_ = 0;
};

}  // namespace kvx::cli
