#include "check/Finding.h"

namespace kvx {

const char* KindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::ImageSize: return "image-size";
    case FindingKind::NonStandard: return "non-standard";
    case FindingKind::FatCopiesDiffer: return "fat-copies-differ";
    case FindingKind::LostClusters: return "lost-clusters";
    case FindingKind::CrossLinked: return "cross-linked";
    case FindingKind::ChainLoops: return "chain-loops";
    case FindingKind::ChainOutside: return "chain-outside";
    case FindingKind::ChainFree: return "chain-free";
    case FindingKind::ChainBad: return "chain-bad";
    case FindingKind::ChainShort: return "chain-short";
    case FindingKind::ChainLong: return "chain-long";
    case FindingKind::BadName: return "bad-name";
    case FindingKind::BadAttributes: return "bad-attributes";
    case FindingKind::DotMissing: return "dot-missing";
    case FindingKind::DotWrong: return "dot-wrong";
    case FindingKind::DotMisplaced: return "dot-misplaced";
    case FindingKind::LongNameOrphan: return "long-name-orphan";
    case FindingKind::LongNameChecksum: return "long-name-checksum";
    case FindingKind::LabelsDiffer: return "labels-differ";
    case FindingKind::DirectorySize: return "directory-size";
    case FindingKind::TooDeep: return "too-deep";
  }
  return "unknown";
}

const char* Place::AreaName() const {
  switch (area) {
    case Area::BootSector: return "boot-sector";
    case Area::Fat: return "fat";
    case Area::Entry: return "entry";
  }
  return "unknown";
}

std::string Place::Text() const {
  switch (area) {
    case Area::BootSector: return "boot sector";
    case Area::Fat: return "FAT";
    case Area::Entry: return path + " (entry " + std::to_string(slot) + " of " + directory + ")";
  }
  return {};
}

}  // namespace kvx
