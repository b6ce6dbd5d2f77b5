#pragma once
// Injecting host files and host directory trees into the current directory.

#include "image/TransferRun.h"
#include "shell/Status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

class FatVolume;

// Copies one host file into the current directory; never replaces an entry.
// `size` gets the host file's size once it was found. Nothing changes on
// failure; the cause says whether the image or its root directory is full,
// the name is taken or the host file cannot be read.
Status InjectFile(FatVolume& image, const std::string& hostPath, std::uint32_t& size);
// What the person is told when a host file cannot be injected, and why.
std::string InjectFailureText(const std::string& hostPath, const Status& why);
// Whether an entry of the host file's name (long or short, without regard to
// case) exists here and the host file would fit in its place; `oldSize`
// gets that entry's size.
bool CanReplace(FatVolume& image, const std::string& hostPath, std::uint32_t& oldSize);
// One file of an injection run, with the replace question (`ask`) and the
// failure messages; false means stop the run.
bool InjectHostFile(TransferRun& run, FatVolume& image, const std::string& hostPath, bool& ask);
// A host directory into the image directory of its name (created when
// missing, merged when present); ".", ".." and "/" put their contents into
// the current directory. False means stop the run.
bool InjectHostTree(TransferRun& run, FatVolume& image, const std::string& hostPath, bool& ask);

// The host files a run over these paths (files and directories) would see.
struct HostFiles {
  unsigned long count = 0;
  std::uint64_t bytes = 0;
};
HostFiles CountHostFiles(const std::vector<std::string>& hostPaths);

// The inject command over files and directories: the count-and-bytes
// question (with `askFirst`), the "Injecting file" progress, one replace
// flag for the run starting as `askReplace`.
TransferOutcome InjectHostPaths(UserInterface& ui, FatVolume& image, const std::vector<std::string>& hostPaths,
                             bool askFirst, bool askReplace);

}  // namespace kvx
