#pragma once
// Small disks for the image file reader tests, and dsktrans as their oracle.

#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "support/ImageBuilder.h"
#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvx::test {

using Bytes = std::vector<std::uint8_t>;

// A raw image of format row `row` with a few files of varied content.
inline Bytes SampleDisk(std::size_t row = 0) {
  ImageStore image;
  CreateEmptyImage(image, row);
  ImageBuilder build(image);
  build.AddFile(0, "README.TXT", "A disk for the readers.\r\n");
  const std::uint16_t sub = build.AddDirectory(0, "GAMES");
  std::string mixed;
  for (int i = 0; i < 6000; ++i) mixed += static_cast<char>((i * 7 + i / 13) % 251);
  build.AddFile(sub, "MIXED.BIN", mixed);
  build.AddFile(sub, "RUNS.DAT", std::string(3000, 'a') + std::string(1000, 'b') + "abababababababab");
  Bytes bytes(image.imageSize);
  image.ReadBytes(0, image.imageSize, bytes.data());
  return bytes;
}

// dsktrans converting a file; its chatter goes nowhere.
inline CommandResult Dsktrans(const std::string& inType, const std::string& in, const std::string& outType,
                              const std::string& out, const std::string& extra = "") {
  return RunCommand("dsktrans -itype " + inType + " -otype " + outType + " " + extra + " " + ShellQuote(in) + " " +
                    ShellQuote(out));
}

}  // namespace kvx::test
