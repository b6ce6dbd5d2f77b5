#pragma once
// Rebuilding an image with every file and directory laid out contiguously,
// in the same floppy format (defragmenting) or in another one.

#include "shell/Status.h"

#include <cstddef>

namespace kvx {

class FatVolume;

// Rebuilds oldImage into newImage (an empty store): files and directories
// take clusters from 2 on in depth-first tree order, deleted root entries are
// squeezed out and the free space ends up at the end. With `change` the new
// image gets the parameter block of format row `row`, otherwise the old one.
// On success newImage is present and oldImage has been cleared; on failure
// newImage is cleared and oldImage is left as it was. A damaged image (a
// chain that does not hold its file, shared clusters) is refused, never
// rewritten into a sound-looking one.
Status ConvertImage(FatVolume& oldImage, FatVolume& newImage, bool change, std::size_t row);

}  // namespace kvx
