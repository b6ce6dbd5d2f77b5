#pragma once
// The image files of an image-set source: full paths in the order added,
// each file once (by its canonical path), and the comment of the list file
// they came from.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kvx {

struct ImageFileEntry {
  std::string path;       // full path, case kept
  std::string canonical;  // links and "..", "." resolved: tells duplicates
  std::string name;       // the name part, as a list shows it
};

class ImageFileList {
public:
  // Adds an existing file not yet listed.
  bool AddImageFile(const std::string& path);
  // Adds the file and, with `increment`, its numbered successors
  // (DISK1.IMA, DISK2.IMA, ...) for as long as they exist. The number added.
  std::size_t AddImageSeries(const std::string& path, bool increment);
  // Removes the entries at these positions; none given empties the list.
  // The comment goes either way.
  void RemoveSelected(const std::vector<std::size_t>& selected);
  // Replaces the list and the comment with those of a list file. Given by
  // the caller (a file opened as a list), true only when at least one image
  // file was added; picked by the person, true when the file could be read.
  bool LoadListFile(const std::string& path, bool givenByCaller);
  void Clear();

  const std::vector<ImageFileEntry>& entries() const { return entries_; }
  std::size_t count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Lines of the "[Comment]" section, each ended by "\n"; none when the
  // file had no such section.
  const std::optional<std::string>& comment() const { return comment_; }

private:
  std::vector<ImageFileEntry> entries_;
  std::optional<std::string> comment_;
};

}  // namespace kvx
