#pragma once
// The texts of one file list line and of the status panes, in the host's
// international formats.

#include "image/DirEntry.h"
#include "shell/SystemProfile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kvx {
class FatVolume;
}

namespace kvx::gui {

// Kind of a line: its picture and what a double click does.
enum LineKind : int { kKindProgram = 0, kKindDocument = 1, kKindOther = 2, kKindParent = 4, kKindDirectory = 5 };

// "dd/mm/yy", "mm/dd/yy" or "yy/mm/dd" after the first character of shortDate.
std::string DateText(std::uint16_t date, const IntlSettings& intl);
// 24-hour "hh:mm:ss", or 12-hour with the morning or afternoon text when iTime is "0".
std::string TimeText(std::uint16_t time, const IntlSettings& intl);
// Empty for a directory; else the size with thousands separators.
std::string SizeText(const ListEntry& entry, const IntlSettings& intl);
// isDocument tells whether the desktop has an open action for an extension.
LineKind KindOf(const ListEntry& entry, const std::function<bool(const std::string& extension)>& isDocument);

// Status panes; empty while the image cannot be listed.
std::string SizePaneText(FatVolume& image, const IntlSettings& intl);
// The size pane's text for an image of `total` bytes with `free` free.
std::string SizePaneText(std::uint32_t total, std::uint32_t free, char thousands);
std::string CountPaneText(const std::vector<ListEntry>& entries, const IntlSettings& intl);
std::string PathPaneText(FatVolume& image);

}  // namespace kvx::gui
