#include "FuzzImage.h"


#include "image/BootSectorLayout.h"
#include "imagefile/ImageFile.h"

#include <algorithm>
#include <cstdio>

namespace kvx::fuzz {

namespace {

constexpr std::uint8_t kCodePage850 = 0x01;
constexpr std::uint8_t kThroughFile = 0x02;
constexpr unsigned kChoiceShift = 2;  // bits 2-5
constexpr std::uint8_t kChoiceMask = 0x0F;
constexpr unsigned kAnswerShift = 6;  // bits 6-7
constexpr Answer kAnswers[4] = {Answer::Yes, Answer::All, Answer::No, Answer::Cancel};

// What the loader asks of a boot sector at the start of a file.
bool LooksLikeImage(const std::uint8_t* b, std::size_t size) {
  return size > 515 && b[513] == 0xFF && b[514] == 0xFF && boot::Get16(b, boot::kBytesPerSector) == 512 &&
         boot::Get16(b, boot::kHeads) <= 2;
}

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

ImageOptions DecodeOptions(std::uint8_t flags) {
  ImageOptions o;
  o.codePage = (flags & kCodePage850) ? 850 : 437;
  o.throughFile = (flags & kThroughFile) != 0;
  o.choice = (flags >> kChoiceShift) & kChoiceMask;
  o.answer = kAnswers[flags >> kAnswerShift];
  return o;
}

std::uint8_t EncodeOptions(const ImageOptions& o) {
  std::uint8_t flags = static_cast<std::uint8_t>((o.choice & kChoiceMask) << kChoiceShift);
  if (o.codePage == 850) flags |= kCodePage850;
  if (o.throughFile) flags |= kThroughFile;
  for (std::uint8_t i = 0; i < 4; ++i)
    if (kAnswers[i] == o.answer) flags |= static_cast<std::uint8_t>(i << kAnswerShift);
  return flags;
}

bool LoadFuzzImage(const std::uint8_t* data, std::size_t size, const std::string& scratchFile, UserInterface& ui,
                   ImageStore& image, ImageOptions& options) {
  if (size < 1) return false;
  options = DecodeOptions(data[0]);
  ++data;
  --size;
  image.Clear();
  image.SetUserInterface(&ui);
  image.codePage = options.codePage;
  if (options.throughFile)
    return WriteFile(scratchFile, data, size) && LoadImageFile(ui, scratchFile, nullptr, image);

  // The file the input stands for: its bytes, then filler up to the declared size.
  if (!LooksLikeImage(data, size) || size > UINT32_MAX) return false;
  if (!image.WriteBytes(0, static_cast<std::uint32_t>(size), data)) return false;
  const std::uint32_t declared = 512u * boot::Get16(data, boot::kTotalSectors16);
  image.imageSize = std::max(image.imageSize, declared);
  image.fileSystemReady = true;
  const std::uint32_t end = UsedImageEnd(image);
  if (end == 0 || end > image.imageSize) {
    image.Clear();
    return false;
  }
  image.imagePresent = true;
  return true;
}

bool LoadFuzzTree(const std::uint8_t* data, std::size_t size, const std::string& scratchFile, FuzzUserInterface& ui,
                  ImageStore& image, ImageOptions& options) {
  if (!LoadFuzzImage(data, size, scratchFile, ui, image, options)) return false;
  ui.SetAnswer(options.answer);
  return image.EnsureTree();
}

std::string EncodeFuzzImage(const std::string& imageBytes, const ImageOptions& options) {
  std::string input(1, static_cast<char>(EncodeOptions(options)));
  std::size_t keep = imageBytes.size();
  ImageStore image;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(imageBytes.data());
  if (!options.throughFile && LooksLikeImage(bytes, imageBytes.size()) &&
      image.WriteBytes(0, static_cast<std::uint32_t>(imageBytes.size()), bytes)) {
    image.fileSystemReady = true;
    if (const std::uint32_t end = UsedImageEnd(image); end != 0) keep = std::min<std::size_t>(keep, end);
  }
  input.append(imageBytes, 0, keep);
  return input;
}

}  // namespace kvx::fuzz
