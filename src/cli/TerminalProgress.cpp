#include "TerminalProgress.h"

#include <cstdio>

namespace kvx::cli {

std::string HumanBytes(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  const char* units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, units[unit]);
  return text;
}

std::string HumanRate(std::uint64_t bytes, double seconds) {
  if (seconds < 1) return "";
  return HumanBytes(static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds)) + "/s";
}

std::string ProgressText(const ProgressState& state, std::size_t width) {
  std::string text = state.place.empty() ? "" : state.place + ": ";
  text += state.caption;
  if (!state.file.empty()) text += " " + state.file;
  if (!state.line.empty()) text += " (" + state.line + ")";
  text += " " + std::to_string(state.percent) + " %";
  if (state.totalBytes != 0) {
    const std::uint64_t done = state.totalBytes * state.percent / 100;
    text += ", " + HumanBytes(done);
    if (const std::string rate = HumanRate(done, state.seconds); !rate.empty()) text += " at " + rate;
  }
  // Cut after `width` characters, never inside one.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars++ == width) return text.substr(0, i);
  }
  return text;
}

}  // namespace kvx::cli
