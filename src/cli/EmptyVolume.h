#pragma once
// An empty volume as new and format make it: its format, label and serial
// number, from the options both commands share.

#include "Command.h"

#include "image/ImageStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvx::cli {

// --format, --label and --serial.
std::vector<options::OptionDef> EmptyVolumeOptions();

struct EmptyVolume {
  std::size_t row = 0;  // of the format table
  std::string label;    // empty for none
  std::optional<std::uint32_t> serial;

  // Reads the options; a usage error (its exit status in `code`) when one is wrong.
  bool Parse(Context& ctx, const Arguments& args, const std::string& usage, int& code);
  // Makes the empty image with the label and serial number; false, told, when it cannot.
  bool Create(Context& ctx, ImageStore& image) const;
};

}  // namespace kvx::cli
