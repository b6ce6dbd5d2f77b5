#include "floppy/platform/RealModeMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kvx {

bool RealModeMemory::Allocate(std::uint32_t size, ConventionalBlock& block) {
  if (failAllocations > 0) {
    --failAllocations;
    return false;
  }
  if (size == 0 || size > kCapacity - used_) return false;
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
  if (!bytes) return false;
  std::memset(bytes.get(), 0, size);
  // Segments are never reused while held; 0 is never handed out.
  while (nextSegment_ == 0 || blocks_.count(nextSegment_)) ++nextSegment_;
  const std::uint16_t segment = nextSegment_++;
  block = {segment, bytes.get(), size};
  blocks_[segment] = {std::move(bytes), size};
  used_ += size;
  return true;
}

void RealModeMemory::Free(std::uint16_t segment) {
  auto it = blocks_.find(segment);
  if (it == blocks_.end()) return;
  used_ -= it->second.size;
  blocks_.erase(it);
}

std::uint8_t* RealModeMemory::Find(std::uint16_t segment) const {
  auto it = blocks_.find(segment);
  return it == blocks_.end() ? nullptr : it->second.bytes.get();
}

std::optional<Ddpt> RealModeMemory::TableInForce() const {
  auto it = blocks_.find(vector1E.segment);
  if (it == blocks_.end() || it->second.size < vector1E.offset + sizeof(Ddpt)) return std::nullopt;
  Ddpt table;
  std::copy_n(it->second.bytes.get() + vector1E.offset, table.size(), table.begin());
  return table;
}

}  // namespace kvx
