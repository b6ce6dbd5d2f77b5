#pragma once
// The recently used image files shown in the File menu, most recent first.

#include <string>
#include <vector>

namespace kvx {

inline constexpr int kRecentSeparatorCommand = 8000;
inline constexpr int kRecentFirstCommand = 8001;  // entry i is command 8001 + i

struct RecentMenuItem {
  int command;       // kRecentSeparatorCommand for the separator
  std::string text;  // "&<n> <path>"; empty for the separator
  bool operator==(const RecentMenuItem&) const = default;
};

class RecentList {
public:
  static constexpr int kCapacity = 9;
  static constexpr int kDefaultShown = 6;

  int count() const { return static_cast<int>(entries_.size()); }
  int shown() const { return shown_; }

  // How many entries the menu shows, at most the capacity.
  void RecentSetShown(int n);
  // Stores a path read from the settings in slot `index` (ignored above 8);
  // the list grows to index + 1 entries, empty ones filling any gap.
  void RecentPut(int index, const std::string& path);
  // Makes the path the most recent entry. Paths are kept as given and
  // compared byte for byte; the oldest entry falls out of a full list.
  void RecentAdd(const std::string& path);
  // `which` is an index, or a menu command 8001..8009. False when no such entry.
  bool RecentGet(int which, std::string& path) const;
  bool RecentRemove(int which);
  // The entries the File menu shows, then a separator; nothing when empty.
  std::vector<RecentMenuItem> RecentMenuItems() const;

private:
  static int IndexOf(int which);

  std::vector<std::string> entries_;
  int shown_ = kDefaultShown;
};

}  // namespace kvx
