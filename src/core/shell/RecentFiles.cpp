#include "shell/RecentFiles.h"

#include <algorithm>

namespace kvx {

int RecentList::IndexOf(int which) { return which >= kRecentFirstCommand ? which - kRecentFirstCommand : which; }

void RecentList::RecentSetShown(int n) { shown_ = std::clamp(n, 0, kCapacity); }

void RecentList::RecentPut(int index, const std::string& path) {
  if (index < 0 || index >= kCapacity) return;
  if (index >= count()) entries_.resize(static_cast<std::size_t>(index) + 1);
  entries_[static_cast<std::size_t>(index)] = path;
}

void RecentList::RecentAdd(const std::string& path) {
  if (path.empty()) return;
  const auto found = std::find(entries_.begin(), entries_.end(), path);
  if (found != entries_.end()) {
    std::rotate(entries_.begin(), found, found + 1);
    return;
  }
  if (count() == kCapacity) entries_.pop_back();
  entries_.insert(entries_.begin(), path);
}

bool RecentList::RecentGet(int which, std::string& path) const {
  const int index = IndexOf(which);
  if (index < 0 || index >= count()) return false;
  path = entries_[static_cast<std::size_t>(index)];
  return true;
}

bool RecentList::RecentRemove(int which) {
  const int index = IndexOf(which);
  if (index < 0 || index >= count()) return false;
  entries_.erase(entries_.begin() + index);
  return true;
}

std::vector<RecentMenuItem> RecentList::RecentMenuItems() const {
  std::vector<RecentMenuItem> items;
  if (entries_.empty()) return items;
  const int n = std::min(shown_, count());
  for (int i = 0; i < n; ++i)
    items.push_back({kRecentFirstCommand + i, "&" + std::to_string(i + 1) + " " + entries_[static_cast<std::size_t>(i)]});
  items.push_back({kRecentSeparatorCommand, ""});
  return items;
}

}  // namespace kvx
