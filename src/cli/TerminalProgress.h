#pragma once
// The progress line on a terminal: where the work stands in the whole, the
// running operation, its percentage, and the bytes done with their rate.

#include <cstdint>
#include <string>

namespace kvx::cli {

struct ProgressState {
  std::string place;    // in the whole: "image 12 of 200, 16.2 MB at 2.1 MB/s"; empty for none
  std::string caption;  // the operation: "Reading disk"
  std::string file;     // the file it is at
  std::string line;     // the phase of a disk operation
  std::uint32_t percent = 0;
  std::uint64_t totalBytes = 0;  // of the operation; 0 when not known
  double seconds = 0;            // since the operation began
};

// The line, cut to `width` columns (characters, not bytes):
// "image 2 of 3: Reading disk (Drive A:) 45 %, 648 KB at 92.1 KB/s".
std::string ProgressText(const ProgressState& state, std::size_t width);

// "900 B", "12.3 KB", "1.4 MB": powers of 1024, as ls -h has them.
std::string HumanBytes(std::uint64_t bytes);

// A rate of bytes over seconds, "92.1 KB/s"; empty before a second has passed.
std::string HumanRate(std::uint64_t bytes, double seconds);

}  // namespace kvx::cli
