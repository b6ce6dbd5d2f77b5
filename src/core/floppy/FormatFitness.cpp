#include "floppy/FormatFitness.h"

#include "image/FatVolume.h"
#include "image/ImageStore.h"


namespace kvx {

namespace {
struct Geometry {
  std::uint32_t cylinders, sectors, heads;
};

// The drive types' own formats (heads always 2).
bool IsStandard(std::uint16_t type, const Geometry& g) {
  if (g.heads != 2) return false;
  auto is = [&](std::uint32_t c, std::uint32_t s) { return g.cylinders == c && g.sectors == s; };
  switch (type) {
    case 1: return is(40, 9);
    case 2: return is(80, 15) || is(40, 9);
    case 3: return is(80, 9);
    case 4: return is(80, 18) || is(80, 9);
    case 5: return is(80, 36) || is(80, 18) || is(80, 9);
    default: return false;
  }
}

// The most sectors per track a drive type can lay down at all.
std::uint32_t MostSectors(std::uint16_t type) {
  switch (type) {
    case 1:
    case 3: return 10;
    case 2: return 18;
    case 4:
    case 5: return 21;
    default: return 0;
  }
}
}  // namespace

std::uint16_t ClassifyFormat(const DriveSystem& system, unsigned drive, std::uint32_t cylinders,
                             std::uint32_t sectorsPerTrack, std::uint32_t heads) {
  const std::uint16_t type = DriveType(system, drive);
  const Geometry g{cylinders, sectorsPerTrack, heads};
  if (IsStandard(type, g)) return kFitStandard;
  // A geometry without tracks, sides or sectors is no format at all.
  if (cylinders == 0 || cylinders > 255 || sectorsPerTrack == 0 || heads == 0 || heads > 2) return kFitUnsupported;
  if (type == 1 && cylinders > 44) return kFitUnsupported;
  return sectorsPerTrack <= MostSectors(type) ? kFitNonStandard : kFitUnsupported;
}

std::uint16_t ClassifyImageFormat(const DriveSystem& system, unsigned drive, const ParameterBlock& block) {
  return ClassifyFormat(system, drive, block.cylinders(), block.sectorsPerTrack(), block.heads());
}

std::uint16_t ClassifyImageFormat(const DriveContext& context, unsigned drive, const ParameterBlock& block) {
  return ClassifyImageFormat(context.system(), drive == DriveContext::kCurrentDrive ? context.drive() : drive,
                             block);
}

Ddpt SelectDdpt(std::uint16_t driveType, unsigned sectors) {
  // Step rate and head unload, head load and DMA, motor-off delay, 512-byte
  // sectors, last sector, read/write gap, data length, format gap, fill byte,
  // head settle (ms), motor start (1/8 s).
  Ddpt table{0xDF, 0x02, 0x25, 0x02, 0x00, 0x02, 0xFF, 0x00, ImageStore::kFiller, 0x0F, 0x08};
  std::uint8_t last, gap;
  if (sectors <= 8) last = 0x08, gap = 0x58;
  else if (sectors == 9) last = 0x09, gap = 0x50;
  else if (sectors == 10) last = 0x0A, gap = 0x2E;
  else if (sectors == 11) last = 0x0B, gap = 0x02;
  else if (sectors <= 16) last = 0x0F, gap = 0x54;
  else if (sectors == 18) last = 0x12, gap = (driveType == 4 || driveType == 5) ? 0x6C : 0x02;
  else if (sectors <= 20) last = 0x14, gap = 0x2A;
  else if (sectors == 21) last = 0x15, gap = 0x0C;
  else last = 0x16, gap = 0x01;
  table[4] = last;
  table[7] = gap;
  return table;
}

MediaGeometry MediaGeometryFor(std::uint16_t driveType, const ParameterBlock& block, bool ownTable) {
  MediaGeometry g;
  g.cylinders = block.cylinders();
  g.heads = block.heads();
  g.sectors = block.sectorsPerTrack();
  g.sectorBytes = block.bytesPerSector();
  // Double density up to 11 sectors (300 kb/s in a 1.2 MB drive), extra density above 21.
  if (g.sectors <= 11) g.rate = driveType == 2 ? DataRate::Kbps300 : DataRate::Kbps250;
  else if (g.sectors > 21) g.rate = DataRate::Mbps1;
  else g.rate = DataRate::Kbps500;
  if (ownTable) g.formatGap = SelectDdpt(driveType, g.sectors)[kDdptFormatGap];
  return g;
}

bool SetMediaType(DriveContext& context, DiskStatus& status, const ParameterBlock& block) {
  context.parameters = block;
  context.fitness = ClassifyImageFormat(context.system(), context.drive(), block);
  const bool ownTable = context.fitness == kFitNonStandard || context.system().settings.changeAlwaysDdpt;
  return context.SetGeometry(status, MediaGeometryFor(context.driveType(), block, ownTable));
}

bool ChooseDriveForImage(const DriveSystem& system, FatVolume& image, bool allowNonStandard, bool keepCurrent,
                         std::uint8_t& drive) {
  std::uint8_t head[boot::kHeadBytes];
  if (!image.imagePresent || !image.ReadBytes(0, boot::kHeadBytes, head)) return false;
  const std::uint32_t sectors = boot::Get16(head, boot::kSectorsPerTrack);
  const std::uint32_t heads = boot::Get16(head, boot::kHeads);
  if (sectors * heads == 0) return false;
  const std::uint32_t cylinders = boot::Get16(head, boot::kTotalSectors16) / (sectors * heads);
  auto fit = [&](unsigned d) { return ClassifyFormat(system, d, cylinders, sectors, heads); };
  if (keepCurrent && fit(drive) == kFitStandard) return true;
  for (std::uint8_t d = 0; d < 2; ++d)
    if (fit(d) == kFitStandard) return drive = d, true;
  if (!allowNonStandard) return false;
  if (keepCurrent && fit(drive) == kFitNonStandard) return true;
  for (std::uint8_t d = 0; d < 2; ++d)
    if (fit(d) == kFitNonStandard) return drive = d, true;
  return false;
}

}  // namespace kvx
