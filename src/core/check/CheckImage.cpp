#include "check/CheckImage.h"

namespace kvx {

CheckReport CheckImage(FatVolume& image, const ScanOptions& options) {
  VolumeScan scan = ScanVolume(image, options);
  return {scan.status, std::move(scan.findings)};
}

}  // namespace kvx
