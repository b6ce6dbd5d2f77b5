#pragma once
// Files written without a flush each, made durable together: the data of
// each file, then each directory that holds one, so that their names last
// too. The wait is bounded by these files, not by whatever else other
// programs have left unwritten on the same file system.

#include <string>
#include <vector>

namespace kvx {

class DeferredFlush {
public:
  // Adds a complete file and starts writing its data to the disk, so that
  // Flush has little left to wait for.
  void Add(const std::string& path);
  // Flushes every file added, then their directories, and forgets them.
  // Returns 0, or the errno of the first failure with its path in `failed`.
  int Flush(std::string* failed = nullptr);
  bool empty() const { return files_.empty(); }

private:
  std::vector<std::string> files_;
};

}  // namespace kvx
