#include "GuiSuites.h"

namespace kvx::test {

std::vector<GuiSuite>& GuiSuites() {
  static std::vector<GuiSuite> suites;
  return suites;
}

}  // namespace kvx::test
