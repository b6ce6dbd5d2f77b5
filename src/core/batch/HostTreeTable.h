#pragma once
// The files and directories of a host tree in depth-first order, as the
// directory source packs them: a directory is a start record, the records
// below it and an end record. Names starting with "." (hidden) and items
// that are neither regular files nor directories are left out; a directory
// met again below itself (a link loop) is not followed.

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

struct HostTreeRecord {
  enum Kind : std::uint16_t { File = 0, DirectoryStart = 1, DirectoryEnd = 2 };
  bool done = false;
  Kind kind = File;
  std::string name;
  std::uint64_t size = 0;  // files only
};

class HostTreeTable {
public:
  // Deepest directory level taken below the root; an image holds no deeper tree.
  static constexpr std::size_t kMaxDepth = 256;

  // Replaces the records with those of the tree at `root`; names in each
  // directory in byte order. False when `root` itself cannot be searched.
  // Directories that cannot be searched or lie too deep are left out and
  // named in `skipped`.
  bool Scan(const std::string& root, std::vector<std::string>& skipped);

  std::vector<HostTreeRecord>& records() { return records_; }
  const std::vector<HostTreeRecord>& records() const { return records_; }
  // Whether a file record is still waiting for an image.
  bool AnyFileLeft() const;

private:
  struct DirectoryId {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const DirectoryId&) const = default;
  };
  void ScanDirectory(int dirFd, const std::string& path, std::vector<DirectoryId>& walking,
                     std::vector<std::string>& skipped);

  std::vector<HostTreeRecord> records_;
};

}  // namespace kvx
