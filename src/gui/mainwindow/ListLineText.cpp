#include "mainwindow/ListLineText.h"

#include "image/FatVolume.h"
#include "shell/NumberFormat.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <cstdio>

namespace kvx::gui {

namespace {
std::string TwoDigits(unsigned a, unsigned b, unsigned c, char separator) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u%c%02u%c%02u", a % 100, separator, b % 100, separator, c % 100);
  return text;
}

std::string Trimmed(const std::array<std::uint8_t, 3>& ext) {
  std::string out;
  for (std::uint8_t c : ext)
    if (c != ' ' && c != 0) out += static_cast<char>(c);
  return out;
}
}  // namespace

std::string DateText(std::uint16_t date, const IntlSettings& intl) {
  const unsigned year = ((date >> 9) + 80u) % 100u;
  const unsigned month = (date >> 5) & 15u;
  const unsigned day = date & 31u;
  const char first = intl.shortDate.empty() ? 0 : intl.shortDate[0];
  if (first == 'M' || first == 'm') return TwoDigits(month, day, year, '/');
  if (first == 'Y' || first == 'y') return TwoDigits(year, month, day, '/');
  return TwoDigits(day, month, year, '/');
}

std::string TimeText(std::uint16_t time, const IntlSettings& intl) {
  unsigned hours = time >> 11;
  const unsigned minutes = (time >> 5) & 63u;
  const unsigned seconds = 2u * (time & 31u);
  if (!intl.iTime.empty() && intl.iTime[0] == '0') {
    if (time >= 0x6800) hours -= 12;
    const std::string& suffix = time < 0x6000 ? intl.s1159 : intl.s2359;
    return TwoDigits(hours, minutes, seconds, ':') + " " + suffix;
  }
  return TwoDigits(hours, minutes, seconds, ':');
}

std::string SizeText(const ListEntry& entry, const IntlSettings& intl) {
  if (entry.isDirectory) return {};
  return FormatThousands(entry.size, intl.thousands);
}

LineKind KindOf(const ListEntry& entry, const std::function<bool(const std::string& extension)>& isDocument) {
  if (entry.isDirectory) return !entry.displayName.empty() && entry.displayName[0] == '.' ? kKindParent : kKindDirectory;
  const std::string ext = Trimmed(entry.rawExt);
  if (ext == "EXE" || ext == "COM" || ext == "PIF" || ext == "BAT") return kKindProgram;
  if (!ext.empty() && isDocument && isDocument(ext)) return kKindDocument;
  return kKindOther;
}

std::string SizePaneText(FatVolume& image, const IntlSettings& intl) {
  if (!image.fileSystemReady) return {};
  return SizePaneText(image.TotalBytes(), image.FreeBytes(), intl.thousands);
}

std::string SizePaneText(std::uint32_t total, std::uint32_t free, char thousands) {
  return FormatSize(total) + ", " + FormatTextId(kTxtBytesFree, {FormatThousands(free, thousands)});
}

std::string CountPaneText(const std::vector<ListEntry>& entries, const IntlSettings& intl) {
  unsigned long selected = 0, all = 0;
  std::uint32_t selectedBytes = 0, allBytes = 0;
  for (const ListEntry& e : entries) {
    ++all;
    allBytes += e.size;
    if (e.selected) {
      ++selected;
      selectedBytes += e.size;
    }
  }
  if (selected) return FormatTextId(kTxtFilesSelectedBytes, {selected, FormatThousands(selectedBytes, intl.thousands)});
  return FormatTextId(kTxtFilesBytes, {all, FormatThousands(allBytes, intl.thousands)});
}

std::string PathPaneText(FatVolume& image) {
  if (!image.fileSystemReady) return {};
  std::string path;
  if (!image.GetCurrentPath(path)) return {};
  return path;
}

}  // namespace kvx::gui
