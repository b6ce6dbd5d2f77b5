#pragma once
// The registry of GUI test suites.

#include <QObject>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace kvx::test {

struct GuiSuite {
  const char* name;
  std::function<std::unique_ptr<QObject>()> make;
};

std::vector<GuiSuite>& GuiSuites();

template <typename T>
struct RegisterSuite {
  explicit RegisterSuite(const char* name) {
    GuiSuites().push_back({name, [] { return std::unique_ptr<QObject>(new T); }});
  }
};

}  // namespace kvx::test

#define KVX_GUI_SUITE(Type) static ::kvx::test::RegisterSuite<Type> registered##Type(#Type)
