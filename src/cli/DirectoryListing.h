#pragma once
// Directories of an image listed as DIR lists them (the 8.3 name, size,
// date, attributes and, when there is one, the long name, as mdir shows
// them), or as JSON: what ls and batch --list-only print.

#include "JsonOutput.h"

#include "image/TreeWalk.h"

#include <cstdint>
#include <string>
#include <utility>

namespace kvx::cli {

// "R-SA": read-only, hidden, system, archive, '-' where it is not set.
std::string AttributeLetters(std::uint8_t attributes);

// Walks from the current directory, into every subdirectory when recursive,
// and keeps each directory's listing as text or as JSON. With a pattern (a name, or
// one with * ? [a-z]) only the entries it matches are listed, and only
// directories that hold some.
class DirectoryListing : public TreeVisitor {
public:
  enum class As { Text, Json };
  DirectoryListing(FatVolume& image, bool recursive, As as, std::string pattern = {})
      : image_(image), recursive_(recursive), as_(as), pattern_(std::move(pattern)) {}
  void BeginDirectory(const std::string& path, const std::vector<ListEntry>& items) override;
  Next Item(const ListEntry& item) override;

  std::string text;                      // As::Text: " Directory of \\GAMES" blocks
  Json directories = Json::array();      // As::Json: DirectoryJson of each
  std::uint64_t entries = 0, bytes = 0;  // over every directory listed

private:
  FatVolume& image_;
  bool recursive_;
  As as_;
  std::string pattern_;
};

// The files and directories of a whole tree, walked from the current directory.
struct TreeCounts : TreeVisitor {
  Next Item(const ListEntry& item) override;
  std::uint32_t files = 0, directories = 0;
  std::uint64_t bytes = 0;
};

// The counts of an image's whole tree; nothing counted when it has no readable tree.
TreeCounts CountTree(FatVolume& image);

}  // namespace kvx::cli
