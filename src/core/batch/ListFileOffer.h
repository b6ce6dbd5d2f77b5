#pragma once
// A file that does not load as an image may be an image list: the Open
// command hands it to the batch assistant.

#include <string>

namespace kvx {

struct BatchSetup;

// Files under this size (or that cannot be found) are offered as lists.
inline constexpr unsigned long kListFileSizeLimit = 32767;

// Whether a file that failed to load as an image is offered as a list.
bool OfferAsListFile(const std::string& path);

// Sets the run up to read the images of the list file. True when the list
// named at least one existing image file; otherwise the caller reports
// "Error reading file %s".
bool LoadOfferedList(const std::string& path, BatchSetup& setup);

}  // namespace kvx
