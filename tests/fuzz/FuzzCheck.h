#pragma once
// A failed check in a fuzz target: the message, then a crash libFuzzer keeps
// the input for.

#include "shell/Status.h"

#include <string>

namespace kvx::fuzz {

[[noreturn]] void CheckFailed(const std::string& what);
inline void Check(bool condition, const char* what) {
  if (!condition) CheckFailed(what);
}
// A step that must succeed; its cause goes into the message.
inline void Check(const Status& status, const char* what) {
  if (!status) CheckFailed(std::string(what) + ": " + status.Text());
}

}  // namespace kvx::fuzz
