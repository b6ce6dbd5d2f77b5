#include "image/FormatTable.h"

#include "image/BootSectorLayout.h"

#include <cctype>
#include <string>

namespace kvx {

const std::array<FormatRow, 21> FormatTable = {{
    {"160 Kb", 160, 40, 8, 1, 1},
    {"180 Kb", 180, 40, 9, 1, 1},
    {"320 Kb", 320, 40, 8, 2, 1},
    {"360 Kb", 360, 40, 9, 2, 2},
    {"720 Kb", 720, 80, 9, 2, 3},
    {"1.2 Mb", 1200, 80, 15, 2, 7},
    {"1.44 Mb", 1440, 80, 18, 2, 9},
    {"2.88 Mb", 2880, 80, 36, 2, 9},
    {"820 Kb", 820, 82, 10, 2, 3},
    {"1.72 Mb", 1720, 82, 21, 2, 10},
    {"", 200, 40, 10, 1, 1},
    {"", 205, 41, 10, 1, 1},
    {"", 400, 40, 10, 2, 2},
    {"", 410, 41, 10, 2, 2},
    {"", 800, 80, 10, 2, 3},
    {"", 1200, 80, 15, 2, 7},
    {"", 1440, 80, 18, 2, 9},
    {"", 1480, 82, 18, 2, 9},
    {"", 1600, 80, 20, 2, 10},
    {"", 1640, 82, 20, 2, 10},
    {"", 1680, 80, 21, 2, 10},
}};

RowParameters ParametersForRow(std::size_t row) {
  const FormatRow& r = FormatTable.at(row);
  const unsigned s = r.sectorsPerTrack, t = r.cylinders;
  RowParameters p{};
  p.sectorsPerCluster = (s > 11 && s != 36) ? 1 : 2;
  p.rootEntries = s == 36 ? 240 : (s > 11 ? 224 : 112);
  p.totalSectors = static_cast<std::uint16_t>(t * s * r.heads);
  if (s == 36) p.media = 0xF0;
  else if (s <= 11) p.media = t >= 44 ? 0xF9 : 0xFD;
  else p.media = (t <= 44 || s >= 18) ? 0xF0 : 0xF9;
  return p;
}

void BuildParameterBlock(std::size_t row, std::uint8_t* sector) {
  using namespace boot;
  const FormatRow& r = FormatTable.at(row);
  const RowParameters p = ParametersForRow(row);
  Put16(sector, kBytesPerSector, 512);
  sector[kSectorsPerCluster] = p.sectorsPerCluster;
  Put16(sector, kReservedSectors, 1);
  sector[kFatCount] = 2;
  Put16(sector, kRootEntries, p.rootEntries);
  Put16(sector, kTotalSectors16, p.totalSectors);
  sector[kMedia] = p.media;
  Put16(sector, kSectorsPerFat, r.fatSectors);
  Put16(sector, kSectorsPerTrack, r.sectorsPerTrack);
  Put16(sector, kHeads, r.heads);
  Put32(sector, kHiddenSectors, 0);
  Put32(sector, kTotalSectors32, 0);
  sector[kDriveNumber] = 0;
  sector[kReserved] = 0;
}

namespace {
std::string Canonical(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

std::optional<std::size_t> FindFormatRow(std::string_view text) {
  const std::string wanted = Canonical(text);
  if (wanted.empty()) return std::nullopt;
  for (std::size_t row = 0; row < kChoiceRowCount; ++row) {
    const FormatRow& r = FormatTable[row];
    const std::string kb = std::to_string(r.capacityKb);
    std::string choice = Canonical(r.choiceText);        // "1.44MB"
    std::string shortForm = choice.substr(0, choice.size() - 1);  // "1.44M"
    for (const std::string& form : {choice, shortForm, kb, kb + "K", kb + "KB"})
      if (wanted == form) return row;
  }
  return std::nullopt;
}

}  // namespace kvx
