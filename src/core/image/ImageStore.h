#pragma once
// The image in memory: the disk's bytes in 16384-byte blocks allocated when
// first written. Bytes never written read back as 0xF6, the filler of a
// freshly formatted floppy.

#include "image/FatVolume.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kvx {

class ImageStore : public FatVolume {
public:
  static constexpr std::uint32_t kBlockSize = 16384;
  static constexpr std::uint8_t kFiller = 0xF6;
  static constexpr std::uint32_t kTableStep = 128;  // block table grows by this many entries
  // The block table holds at most this many blocks (its count is 16-bit): 1 GiB.
  static constexpr std::uint32_t kMaxBlocks = 0xFFFF;

  // ui receives the memory-full message; it may be null.
  explicit ImageStore(UserInterface* ui = nullptr);
  ~ImageStore() override;

  void Init() override;
  void Clear() override;
  // Never fails; areas never written read as 0xF6. With `direct`, a request
  // that lies inside one present block is served without a copy: *direct
  // points into the block (valid until the next Clear), else at destination.
  bool ReadBytes(std::uint32_t offset, std::uint32_t length, std::uint8_t* destination,
                 const std::uint8_t** direct = nullptr) override;
  // False when memory for a block cannot be had.
  bool WriteBytes(std::uint32_t offset, std::uint32_t length, const std::uint8_t* source) override;

  // Limits the blocks this store may take (tests and memory budgets).
  void SetBlockLimit(std::uint32_t blocks) { blockLimit_ = blocks; }

  std::uint32_t blockTableCapacity() const { return static_cast<std::uint32_t>(blockTable_.size()); }
  std::uint32_t blocksInUse() const { return blocksInUse_; }
  std::uint32_t blocksAllocated() const;
  std::uint32_t blockSize() const { return kBlockSize; }
  // Successful writes so far: a command changed the image when this moved.
  std::uint64_t writeCount() const { return writeCount_; }

private:
  using Block = std::unique_ptr<std::uint8_t[]>;
  bool GrowTable(std::uint64_t end);
  void ReportMemoryFull();

  std::vector<Block> blockTable_;
  std::uint32_t blocksInUse_ = 0;
  std::uint32_t blockLimit_ = kMaxBlocks;
  std::uint64_t writeCount_ = 0;
};

}  // namespace kvx
