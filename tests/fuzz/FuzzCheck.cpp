#include "FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace kvx::fuzz {

void CheckFailed(const std::string& what) {
  std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what.c_str());
  std::abort();
}

}  // namespace kvx::fuzz
