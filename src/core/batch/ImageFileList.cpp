#include "batch/ImageFileList.h"

#include "batch/ListFileReader.h"
#include "shell/IncrementFileName.h"
#include "shell/PathUtils.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace kvx {

namespace {

namespace fs = std::filesystem;

enum class Section { None, Image, Comment };

// The name part of a list line: after the last '/', or for a line written
// on DOS ("A:\GAMES\DISK1.IMA") after its last '\' or ':'.
std::string LineNamePart(const std::string& line) {
  const std::size_t cut = line.find('/') != std::string::npos ? line.rfind('/') : line.find_last_of("\\:");
  return cut == std::string::npos ? line : line.substr(cut + 1);
}

bool HasDirectoryPart(const std::string& line) { return line.find_first_of("/\\:") != std::string::npos; }

}  // namespace

bool ImageFileList::AddImageFile(const std::string& path) {
  if (!FileExists(path)) return false;
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  if (ec) return false;
  full = full.lexically_normal();
  fs::path canonical = fs::canonical(full, ec);
  if (ec) canonical = full;
  ImageFileEntry entry{full.string(), canonical.string(), {}};
  entry.name = entry.path.substr(FileNamePart(entry.path));
  for (const ImageFileEntry& e : entries_)
    if (e.canonical == entry.canonical) return false;
  entries_.push_back(std::move(entry));
  return true;
}

std::size_t ImageFileList::AddImageSeries(const std::string& path, bool increment) {
  std::size_t added = AddImageFile(path) ? 1 : 0;
  if (!increment) return added;
  // Numbers can wrap round (IMAGE.999 -> IMAGE.100): stop at a name met before.
  std::set<std::string> seen{path};
  std::string next = path;
  while (IncrementFileName(next, true, false) != 0 && seen.insert(next).second)
    if (AddImageFile(next)) ++added;
  return added;
}

void ImageFileList::RemoveSelected(const std::vector<std::size_t>& selected) {
  comment_.reset();
  if (selected.empty()) {
    entries_.clear();
    return;
  }
  std::vector<ImageFileEntry> kept;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (std::find(selected.begin(), selected.end(), i) == selected.end()) kept.push_back(std::move(entries_[i]));
  entries_ = std::move(kept);
}

void ImageFileList::Clear() {
  entries_.clear();
  comment_.reset();
}

bool ImageFileList::LoadListFile(const std::string& path, bool givenByCaller) {
  Clear();
  ListFileReader reader;
  if (!reader.Open(path)) return false;
  std::error_code ec;
  const fs::path listPath = fs::absolute(path, ec);
  const std::string listDirectory = ec ? DirectoryPart(path) : DirectoryPart(listPath.lexically_normal().string());

  Section section = Section::None;
  std::size_t added = 0;
  std::string line;
  while (reader.ReadLine(line)) {
    if (!line.empty() && line[0] == '[') {
      const std::string header = TrimRight(ToUpperAscii(line));
      if (header == "[COMMENT]") {
        section = Section::Comment;
        if (!comment_) comment_.emplace();
      } else {
        section = header == "[IMAGE]" ? Section::Image : Section::None;
      }
      continue;
    }
    if (section == Section::Comment) {
      *comment_ += line + "\n";
    } else if (section == Section::Image) {
      const std::string name = TrimRight(line);
      if (name.empty()) continue;
      const bool found = HasDirectoryPart(name) && AddImageFile(name);
      if (found || AddImageFile(JoinPath(listDirectory, LineNamePart(name)))) ++added;
    }
  }
  reader.Close();
  return givenByCaller ? added > 0 : true;
}

}  // namespace kvx
