#pragma once
// Damaged trees that trigger faults already reported and being fixed in the
// engine. The targets skip such images so that a short run does not stop at
// the same known crash every time and the campaign finds new ones. Set
// KAVORNIX_FUZZ_ALL=1 to skip nothing (to check a fix); remove a case here
// once its fix is in.

#include "image/FatVolume.h"

namespace kvx::fuzz {

// Needs the built tree.
bool HitsKnownFault(const FatVolume& image);

}  // namespace kvx::fuzz
