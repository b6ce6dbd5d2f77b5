// Image files as found in archives: ImageDisk, Teledisk (both compressions),
// gzip and zip, one inside another. Decoding never reads outside the input,
// never makes more than the size limit, and is the same every time; what an
// ImageDisk file says, written out again, decodes to the same sectors.

#include "FuzzCheck.h"

#include "imagefile/ImageDiskWriter.h"
#include "imagefile/ImageFile.h"
#include "imagefile/ImageFileDecoder.h"

namespace kvx::fuzz {
namespace {

void CheckDecoded(const DecodedImage& image) {
  Check(image.raw.size() <= kMaxImageFileBytes, "a decoded image is larger than the limit");
  const DiskGeometry& g = image.facts.geometry;
  if (g.sectorsPerTrack == 0) return;
  Check(image.raw.size() == g.TotalBytes(), "the sectors do not fill the geometry");
  for (const DamagedSector& s : image.facts.damage)
    Check(s.cylinder < g.cylinders && s.head < g.heads && s.sector >= g.firstSector &&
              s.sector < g.firstSector + g.sectorsPerTrack,
          "a damaged sector outside the geometry");
  DamageReport(image.facts.damage);
  DescribeContainers(image.facts.containers);
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  const std::span<const std::uint8_t> bytes(data, size);
  FindBootSector(bytes, size);
  if (size >= 12) IsImageContainer(bytes.first(12));
  const DecodeResult first = DecodeImageFile(bytes);
  const DecodeResult again = DecodeImageFile(bytes);
  Check(first.error == again.error && first.image.raw == again.image.raw, "decoding the same file twice differs");
  if (!first.ok()) return 0;
  CheckDecoded(first.image);
  FindBootSector(first.image.raw, first.image.raw.size());

  const ImageFileFacts& facts = first.image.facts;
  if (facts.containers.empty() || facts.containers.back() != ImageContainer::ImageDisk) return 0;
  const ImageDiskFile written = WriteImageDisk(first.image.raw, facts.geometry, facts.comment, 0);
  if (!written.error.empty()) return 0;
  const DecodeResult back = DecodeImageFile(written.bytes);
  Check(back.ok(), "an ImageDisk file we wrote does not decode");
  Check(back.image.raw == first.image.raw, "an ImageDisk file we wrote holds other sectors");
  return 0;
}
