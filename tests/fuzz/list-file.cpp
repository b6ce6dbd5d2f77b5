// Image list files: read as a list of image files (a list given on the
// command line and one picked by the person), line by line with short
// line buffers, and each name as the first of a numbered series.

#include "FuzzCheck.h"
#include "FuzzSandbox.h"

#include "batch/ImageFileList.h"
#include "batch/ListFileReader.h"
#include "shell/IncrementFileName.h"

#include <fstream>
#include <set>

namespace kvx::fuzz {
namespace {

// Image files the lines can name, made once per process.
void MakeImageFiles(const std::string& dir) {
  for (const char* name : {"DISK1.IMA", "DISK2.IMA", "disk9.ima", "GAME.IMA"}) std::ofstream(dir + "/" + name);
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  static const Sandbox sandbox("list-file");
  static const bool made = (MakeImageFiles(sandbox.scratch()), true);
  (void)made;
  const std::string path = sandbox.scratch() + "/set.kvl";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ImageFileList given, list;
  given.LoadListFile(path, true);
  list.LoadListFile(path, false);
  Check(given.count() == list.count() && given.comment() == list.comment(), "a list reads otherwise when picked");
  std::set<std::string> canonical;
  for (const ImageFileEntry& entry : list.entries())
    Check(canonical.insert(entry.canonical).second, "a list holds an image file twice");
  for (const ImageFileEntry& entry : std::vector<ImageFileEntry>(list.entries())) list.AddImageSeries(entry.path, true);

  // Line buffers of every size from the smallest up, chosen by the input's length.
  ListFileReader reader;
  if (reader.Open(path)) {
    std::string line;
    const std::size_t capacity = 2 + size % 64;
    for (int n = 0; reader.ReadLine(line, capacity); ++n) {
      if (n >= 4) continue;
      std::string next = sandbox.scratch() + "/" + line;
      for (int step = 0; step < 3; ++step) IncrementFileName(next, false, true);
    }
  }
  return 0;
}
