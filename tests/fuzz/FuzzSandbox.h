#pragma once
// Host directories for the fuzz targets, on a memory file system when there
// is one: made once per process and emptied, not remade, between runs.
//
//   <root>/scratch       files a target writes for itself (a list file, ...)
//   <root>/a/b/out       the only directory an extraction may write into
//
// Anything that appears in <root>, <root>/a or <root>/a/b besides these is a
// write outside the extraction target.

#include <string>

namespace kvx::fuzz {

class Sandbox {
public:
  // `name` tells the targets apart in the directory's name.
  explicit Sandbox(const std::string& name);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& root() const { return root_; }
  const std::string& scratch() const { return scratch_; }
  const std::string& out() const { return out_; }

  // Removes everything below out(); stops the process when anything was
  // written outside it.
  void CheckAndEmptyOut() const;

private:
  std::string root_, scratch_, out_;
};

// The directory that holds fuzz scratch space: $KAVORNIX_FUZZ_TMP, else
// /dev/shm when it is writable, else the system's temporary directory.
std::string FuzzTempBase();

}  // namespace kvx::fuzz
