#pragma once
// A failed check in a fuzz target: the message, then a crash libFuzzer keeps
// the input for.

#include <string>

namespace kvx::fuzz {

[[noreturn]] void CheckFailed(const std::string& what);
inline void Check(bool condition, const char* what) {
  if (!condition) CheckFailed(what);
}

}  // namespace kvx::fuzz
