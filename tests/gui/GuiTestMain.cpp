// Runs one Qt Test suite, named by the first argument (all of them without one).

#include "GuiSuites.h"

#include <QApplication>

#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  int failures = 0;
  bool ran = false;
  for (const auto& suite : kvx::test::GuiSuites()) {
    if (only && std::strcmp(only, suite.name) != 0) continue;
    ran = true;
    auto object = suite.make();
    char* args[] = {argv[0]};
    failures += QTest::qExec(object.get(), 1, args);
  }
  if (!ran) return 2;
  return failures == 0 ? 0 : 1;
}
