#pragma once
// The names a floppy format is given on the command line.

#include <string>
#include <vector>

namespace kvx::cli {

// "160K", "180K", ... "1.72M": every format the format lists offer, in their order.
std::vector<std::string> FormatNames();
// The same, one string: "160K 180K ... 1.72M".
std::string FormatNameList();

}  // namespace kvx::cli
