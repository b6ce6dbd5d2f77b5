#pragma once
// An image file looked at in place, for work that only reads it: its bytes
// are read from the file when first asked for, a page where a read stands
// alone and a window at a time where reads follow on, so listing an image
// reads little more than its system area and directories.
// Areas beyond the end of a cut file read as the 0xF6 filler, as in a
// loaded image.

#include "image/FatVolume.h"
#include "imagefile/ImageFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvx {

class ImageFileView : public FatVolume {
public:
  static constexpr std::uint32_t kWindowBytes = 65536;
  static constexpr std::uint32_t kPageBytes = 4096;
  // What opening reads, in whole pages: the boot sector's search area, and
  // the system area (boot sector, FATs, root directory) of every floppy
  // format, which ends by 17408 bytes (2.88 MB).
  static constexpr std::uint32_t kHeadReadBytes = 20480;

  ImageFileView() = default;
  ~ImageFileView() override;

  // Accepts what LoadImageFile accepts: a boot sector with 512-byte sectors
  // in the first 16 KB, and every cluster in use within the file. A
  // container (ImageDisk, Teledisk, gzip, zip) is unpacked into memory.
  Status Open(const std::string& path);
  // What the file says about itself (its containers, comment and damage).
  const ImageFileFacts& facts() const { return facts_; }

  void Init() override;
  void Clear() override;
  bool ReadBytes(std::uint32_t offset, std::uint32_t length, std::uint8_t* destination,
                 const std::uint8_t** direct = nullptr) override;
  // The file is never written.
  bool WriteBytes(std::uint32_t, std::uint32_t, const std::uint8_t*) override { return false; }

private:
  bool LoadWindow(std::uint64_t start, std::uint32_t span);

  Status OpenUnpacked(const std::string& path, BootSectorLocation& where);
  Status OpenRaw(const std::string& path, BootSectorLocation& where);

  int fd_ = -1;
  ImageFileFacts facts_;
  std::vector<std::uint8_t> unpacked_;  // a container's image, read from memory
  std::uint32_t header_ = 0;    // bytes before the boot sector
  std::uint64_t available_ = 0;  // image bytes in the file
  std::unique_ptr<std::uint8_t[]> window_;  // kWindowBytes, allocated with the first file
  std::uint64_t windowStart_ = 0;
  std::uint32_t windowBytes_ = 0;  // valid bytes of the window
};

}  // namespace kvx
