#pragma once
// Writes directory entries and cluster chains straight into an image, so
// tests can shape trees (including damaged ones) without the editing code.

#include "image/FatVolume.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvx::test {

// A raw 32-byte entry. name is "NAME.EXT" or an exact 11-byte field.
std::vector<std::uint8_t> RawEntry(const std::string& name, std::uint8_t attr, std::uint16_t cluster = 0,
                                   std::uint32_t size = 0, std::uint16_t date = 0, std::uint16_t time = 0);

// n bytes of the image from offset `at`.
std::vector<std::uint8_t> ImageBytes(FatVolume& image, std::uint32_t at, std::uint32_t n);
// The current directory's items in disk order.
std::vector<ListEntry> ListInDiskOrder(FatVolume& image);

class ImageBuilder {
public:
  explicit ImageBuilder(FatVolume& image) : image_(image) {}

  // Entries are placed in the root (dirCluster 0) or in the subdirectory
  // starting at dirCluster, after the entries already written there.
  // Returns the first cluster of the new file or directory (0 when empty).
  std::uint16_t AddFile(std::uint16_t dirCluster, const std::string& name, const std::string& content,
                        std::uint8_t attr = 0x20, std::uint16_t date = 0x5A21, std::uint16_t time = 0x6000);
  std::uint16_t AddDirectory(std::uint16_t dirCluster, const std::string& name, std::uint32_t clusters = 1);
  void AddRaw(std::uint16_t dirCluster, const std::vector<std::uint8_t>& entry);
  // Allocates a chain of n clusters from the lowest free one and writes it.
  std::uint16_t AllocateChain(std::uint32_t n);
  // Makes the tree be rebuilt on next use.
  void Refresh();

private:
  std::uint32_t SlotOffset(std::uint16_t dirCluster);
  FatVolume& image_;
};

}  // namespace kvx::test
