#pragma once
// The next name of a numbered series: DISK1.IMA -> DISK2.IMA.

#include <string>

namespace kvx {

// Changes the file-name part of path in place. Returns 0 when the name is empty
// or holds no digit and allowAdding is false (path unchanged); otherwise, with
// checkExists, whether a file of the new name exists, else 1.
int IncrementFileName(std::string& path, bool checkExists, bool allowAdding);

}  // namespace kvx
