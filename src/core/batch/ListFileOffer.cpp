#include "batch/ListFileOffer.h"

#include "batch/BatchSetup.h"

#include <sys/stat.h>

namespace kvx {

bool OfferAsListFile(const std::string& path) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) return true;
  return static_cast<unsigned long long>(st.st_size) < kListFileSizeLimit;
}

bool LoadOfferedList(const std::string& path, BatchSetup& setup) {
  setup.source = BatchSourceKind::Images;
  return setup.images.LoadListFile(path, true);
}

}  // namespace kvx
