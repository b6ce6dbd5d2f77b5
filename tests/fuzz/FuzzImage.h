#pragma once
// The image a fuzz input describes. Byte 0 holds options; the bytes after it
// are the image's first bytes. The image has the size its boot sector
// declares and the bytes after those given read as a fresh floppy's filler,
// so an input of a few kilobytes (boot sector, tables, root directory and a
// few clusters) stands for a whole floppy of any format, 160 KB to 2.88 MB.
// With the file option the bytes are instead written to a file as they are
// and loaded as the program loads image files (header search, short files).

#include "FuzzUserInterface.h"

#include "image/ImageStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx::fuzz {

struct ImageOptions {
  int codePage = 437;
  bool throughFile = false;
  unsigned choice = 0;           // 0..15: a format row or a directory, as the target uses it
  Answer answer = Answer::Yes;   // Yes, All, No or Cancel, to every question
};

ImageOptions DecodeOptions(std::uint8_t flags);
std::uint8_t EncodeOptions(const ImageOptions& options);

// Loads the image of an input into `image` as the program would; false when
// the program would not open it. `scratchFile` is used by the file option.
bool LoadFuzzImage(const std::uint8_t* data, std::size_t size, const std::string& scratchFile, UserInterface& ui,
                   ImageStore& image, ImageOptions& options);

// LoadFuzzImage with the input's answer given to `ui`, then the tree built.
bool LoadFuzzTree(const std::uint8_t* data, std::size_t size, const std::string& scratchFile, FuzzUserInterface& ui,
                  ImageStore& image, ImageOptions& options);

// The input for an image file's bytes: options, then the image up to the
// end of its last used cluster (the whole file when that cannot be told).
std::string EncodeFuzzImage(const std::string& imageBytes, const ImageOptions& options);

}  // namespace kvx::fuzz
