// fuzz-image-tool encode IMAGE INPUT [--code-page 850] [--file] [--choice N] [--answer yes|all|no|cancel]
//   the fuzz input for an image file (options byte, image cut after its last used cluster)
// fuzz-image-tool decode INPUT IMAGE
//   the whole image file a fuzz input stands for, to try with kavornix-cli

#include "FuzzImage.h"
#include "FuzzUserInterface.h"

#include "imagefile/ImageFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

using namespace kvx;
using namespace kvx::fuzz;

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Usage() {
  std::cerr << "usage: fuzz-image-tool encode IMAGE INPUT [--code-page 850] [--file] [--choice N]"
               " [--answer yes|all|no|cancel]\n"
               "       fuzz-image-tool decode INPUT IMAGE\n";
  return 2;
}

int Encode(int argc, char** argv) {
  ImageOptions options;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--file") options.throughFile = true;
    else if (arg == "--code-page" && hasValue) options.codePage = std::atoi(argv[++i]);
    else if (arg == "--choice" && hasValue) options.choice = static_cast<unsigned>(std::atoi(argv[++i])) & 0x0F;
    else if (arg == "--answer" && hasValue) {
      const std::string a = argv[++i];
      options.answer = a == "all" ? Answer::All : a == "no" ? Answer::No : a == "cancel" ? Answer::Cancel : Answer::Yes;
    } else return Usage();
  }
  const std::string input = EncodeFuzzImage(ReadAll(argv[2]), options);
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(input.data(), static_cast<std::streamsize>(input.size()));
  return out ? 0 : 1;
}

int Decode(char** argv) {
  const std::string input = ReadAll(argv[2]);
  FuzzUserInterface ui;
  ImageStore image(&ui);
  ImageOptions options;
  const std::string scratch = std::string(argv[3]) + ".input";
  const bool loaded = LoadFuzzImage(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), scratch, ui,
                                    image, options);
  std::remove(scratch.c_str());
  if (!loaded) {
    std::cerr << "fuzz-image-tool: the input describes no image the program opens\n";
    return 1;
  }
  std::cout << "code page " << options.codePage << ", choice " << options.choice << ", answer "
            << static_cast<int>(options.answer) << (options.throughFile ? ", loaded from a file" : "") << "\n";
  return SaveImageFile(ui, argv[3], false, image) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "encode") == 0) return Encode(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "decode") == 0) return Decode(argv);
  return Usage();
}
