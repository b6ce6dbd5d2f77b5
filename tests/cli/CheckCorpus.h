#pragma once
// Sound images made by mkfs.fat and mcopy, and the places in them that the
// damage of the check tests hits: entries, chains and the table copies.

#include "CliSupport.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kvx::test {

// One file or directory of a sound image.
struct CorpusEntry {
  std::string path;                    // "/SUB/R2.BIN", as mtools names it
  bool directory = false;
  std::uint32_t entryOffset = 0;       // of its 32-byte entry in the image
  std::vector<std::uint16_t> clusters;
  std::vector<std::string> ancestors;  // paths of the directories above it
};

// An image file's bytes, its layout and its tree.
class CorpusImage {
public:
  // Made with `mkfs.fat -C` of `kb` KiB in `dir` and filled with the corpus
  // files (their host copies beside it).
  static CorpusImage Make(const TempDir& dir, unsigned kb);

  std::vector<std::uint8_t> bytes;
  std::map<std::string, std::vector<std::uint8_t>> contents;  // of every file, by path
  std::vector<CorpusEntry> entries;
  std::uint32_t fatStart = 0, fatBytes = 0, fatCount = 0, clusterBytes = 0, dataStart = 0, dataClusters = 0;

  const CorpusEntry& Entry(const std::string& path) const;
  std::uint8_t* EntryBytes(const std::string& path) { return bytes.data() + Entry(path).entryOffset; }
  std::vector<std::uint16_t> Fat(std::uint32_t copy) const;
  // Writes one table copy, or every copy.
  void SetFat(const std::vector<std::uint16_t>& fat, int copy = -1);
  // Sets one table entry in every copy (or one).
  void SetFatEntry(std::uint16_t cluster, std::uint16_t value, int copy = -1);
  std::uint32_t ClusterOffset(std::uint16_t c) const { return dataStart + (c - 2u) * clusterBytes; }
  // Files whose entry, chain and directories the damage left alone.
  std::set<std::string> IntactFiles(const CorpusImage& sound) const;
};

// What `fsck.fat -n` says about an image: exit status and its messages.
struct FsckResult {
  int exitCode = -1;
  std::string text;
  // Nothing but its version line and its summary line.
  bool Clean() const { return exitCode == 0 && std::count(text.begin(), text.end(), '\n') <= 2; }
};
FsckResult Fsck(const std::string& image);

// The finding kinds `check --json` reports.
std::multiset<std::string> CheckKinds(const std::string& json);

// The finding kinds each `fsck.fat -n` message maps to; a message found
// with none of its kinds in `ours` is returned.
std::vector<std::string> UnmappedFsckMessages(const std::string& fsckText, const std::multiset<std::string>& ours);

// Reads every file of an image with mcopy into `target`; false when mtools fails.
bool ExtractAll(const std::string& image, const std::string& target);

}  // namespace kvx::test
