#include "JsonOutput.h"

#include "image/BootSectorLayout.h"
#include "image/FatVolume.h"
#include "shell/CodePage.h"
#include "shell/PathUtils.h"

#include <cstdio>
#include <ostream>

namespace kvx::cli {

namespace {

std::uint16_t FirstCluster(const FatVolume& image, const ListEntry& entry) {
  const NodeArray* nodes = image.currentNodes;
  return nodes && entry.nodeIndex < nodes->size() ? (*nodes)[entry.nodeIndex].cluster : 0;
}

// The clusters a file's size takes, or a directory's chain holds.
std::uint32_t Clusters(FatVolume& image, const ListEntry& entry) {
  if (!entry.isDirectory) return image.ClustersFor(entry.size);
  std::vector<std::uint16_t> chain;
  return image.ChainClusters(FirstCluster(image, entry), chain) ? static_cast<std::uint32_t>(chain.size()) : 0;
}

}  // namespace

options::OptionDef JsonOption() {
  return {.name = "--json", .help = "print the result as JSON for scripts (the schema is in the README)"};
}

Json JsonDocument() { return Json{{"version", kJsonVersion}}; }

void PrintJson(std::ostream& out, const Json& document) {
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

Json IsoDateTime(std::uint16_t date, std::uint16_t time) {
  const unsigned year = 1980u + (date >> 9), month = (date >> 5) & 0x0Fu, day = date & 0x1Fu;
  const unsigned hour = time >> 11, minute = (time >> 5) & 0x3Fu, second = (time & 0x1Fu) * 2;
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return nullptr;
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", year, month, day, hour, minute, second);
  return text;
}

Json AttributesJson(std::uint8_t attributes) {
  return Json{{"read_only", (attributes & attr::kReadOnly) != 0},
              {"hidden", (attributes & attr::kHidden) != 0},
              {"system", (attributes & attr::kSystem) != 0},
              {"archive", (attributes & attr::kArchive) != 0}};
}

Json EntryJson(FatVolume& image, const ListEntry& entry) {
  return Json{{"name", entry.displayName},
              {"short_name", entry.shortName},
              {"long_name", entry.longName.empty() ? Json(nullptr) : Json(entry.longName)},
              {"type", entry.isDirectory ? "directory" : "file"},
              {"size", entry.size},
              {"attributes", AttributesJson(entry.attr)},
              {"modified", IsoDateTime(entry.date, entry.time)},
              {"first_cluster", FirstCluster(image, entry)},
              {"clusters", Clusters(image, entry)}};
}

Json DirectoryJson(FatVolume& image, const std::string& path, const std::vector<ListEntry>& entries) {
  Json list = Json::array();
  for (const ListEntry& e : entries)
    if (e.displayName != "." && e.displayName != "..") list.push_back(EntryJson(image, e));
  return Json{{"path", path}, {"entries", list}};
}

Json LabelJson(FatVolume& image, int codePage) {
  std::string label;
  if (!image.GetVolumeLabel(label)) return nullptr;
  return TrimRight(OemToUtf8(label, codePage));
}

Json SerialJson(const FatVolume& image) {
  const std::uint8_t* b = image.bootHead.data();
  if (b[boot::kExtendedSignature] != boot::kExtendedSignatureValue) return nullptr;
  const std::uint32_t serial = boot::Get32(b, boot::kSerialNumber);
  char text[16];
  std::snprintf(text, sizeof text, "%04X-%04X", serial >> 16, serial & 0xFFFFu);
  return text;
}

std::string SerialText(const FatVolume& image) {
  const Json serial = SerialJson(image);
  return serial.is_null() ? "(none)" : serial.get<std::string>();
}

}  // namespace kvx::cli
