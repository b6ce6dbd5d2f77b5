#include "image/ImageStore.h"

#include "ui/UserInterface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace kvx {

ImageStore::ImageStore(UserInterface* ui) {
  ui_ = ui;
  ImageStore::Init();
}

ImageStore::~ImageStore() { ImageStore::Clear(); }

void ImageStore::Init() {
  FatVolume::Init();
  imageSize = 0;
  blockTable_.clear();
  blocksInUse_ = 0;
  imagePresent = false;
  fileSystemReady = false;
}

void ImageStore::Clear() {
  FatVolume::Clear();
  blockTable_.clear();
  blockTable_.shrink_to_fit();
  Init();
}

std::uint32_t ImageStore::blocksAllocated() const {
  return static_cast<std::uint32_t>(
      std::count_if(blockTable_.begin(), blockTable_.end(), [](const Block& b) { return b != nullptr; }));
}

void ImageStore::ReportMemoryFull() {
  if (ui_)
    ui_->Message("Internal Error : memory full. Quit this application", "", Buttons::Ok,
                 Icon::Error, /*systemModal=*/true);
}

// Raises imageSize to `end` and keeps 128 to 255 spare table entries beyond
// the block that holds byte `end`.
bool ImageStore::GrowTable(std::uint64_t end) {
  if (end > imageSize) imageSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, UINT32_MAX));
  const std::uint64_t needed = ((end / kBlockSize) / kTableStep + 2) * kTableStep;
  if (blockTable_.size() >= needed) return true;
  if (needed > std::uint64_t{blockLimit_} + 2 * kTableStep) return false;
  try {
    blockTable_.resize(static_cast<std::size_t>(needed));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ImageStore::WriteBytes(std::uint32_t offset, std::uint32_t length, const std::uint8_t* source) {
  const std::uint64_t end = std::uint64_t{offset} + length;
  if (!GrowTable(end)) {
    ReportMemoryFull();
    return false;
  }
  const std::uint32_t first = offset / kBlockSize;
  // The block of the last byte written: a write that ends on a boundary
  // takes no block beyond it.
  const std::uint32_t last = static_cast<std::uint32_t>((length == 0 ? end : end - 1) / kBlockSize);
  // New blocks are entered only once all of them could be had.
  std::vector<std::pair<std::uint32_t, Block>> added;
  const auto absent = std::count(blockTable_.begin() + first, blockTable_.begin() + last + 1, nullptr);
  try {
    added.reserve(static_cast<std::size_t>(absent));
  } catch (const std::bad_alloc&) {
    ReportMemoryFull();
    return false;
  }
  for (std::uint32_t k = first; k <= last && absent != 0; ++k) {
    if (blockTable_[k]) continue;
    Block block(k < blockLimit_ ? new (std::nothrow) std::uint8_t[kBlockSize] : nullptr);
    if (!block) {
      ReportMemoryFull();
      return false;
    }
    // Filler only where this write leaves the block untouched.
    const std::uint64_t start = std::uint64_t{k} * kBlockSize;
    const auto from = static_cast<std::uint32_t>(std::max<std::uint64_t>(offset, start) - start);
    const auto to = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, start + kBlockSize) - start);
    std::memset(block.get(), kFiller, from);
    std::memset(block.get() + to, kFiller, kBlockSize - to);
    added.emplace_back(k, std::move(block));
  }
  for (auto& [k, block] : added) {
    blockTable_[k] = std::move(block);
    blocksInUse_ = std::max(blocksInUse_, k + 1);
  }
  std::uint64_t at = offset;
  std::uint32_t left = length;
  while (left > 0) {
    const std::uint32_t k = static_cast<std::uint32_t>(at / kBlockSize);
    const std::uint32_t p = static_cast<std::uint32_t>(at - std::uint64_t{k} * kBlockSize);
    const std::uint32_t chunk = std::min(kBlockSize - p, left);
    std::memcpy(blockTable_[k].get() + p, source, chunk);
    source += chunk;
    at += chunk;
    left -= chunk;
  }
  ++writeCount_;
  return true;
}

bool ImageStore::ReadBytes(std::uint32_t offset, std::uint32_t length, std::uint8_t* destination,
                           const std::uint8_t** direct) {
  const std::uint64_t end = std::uint64_t{offset} + length;
  GrowTable(end);  // a read past the table's reach still reads filler
  if (direct) *direct = destination;
  std::uint64_t at = offset;
  std::uint32_t left = length;
  std::uint8_t* out = destination;
  while (left > 0) {
    const std::uint64_t k = at / kBlockSize;
    const std::uint32_t p = static_cast<std::uint32_t>(at - k * kBlockSize);
    const std::uint32_t chunk = std::min(kBlockSize - p, left);
    const std::uint8_t* block = k < blockTable_.size() ? blockTable_[k].get() : nullptr;
    if (!block) {
      std::memset(out, kFiller, chunk);
    } else if (direct && chunk == length) {
      *direct = block + p;
      return true;
    } else {
      std::memcpy(out, block + p, chunk);
    }
    out += chunk;
    at += chunk;
    left -= chunk;
  }
  return true;
}

}  // namespace kvx
