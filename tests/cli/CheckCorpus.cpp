#include "CheckCorpus.h"


#include "image/FatVolume.h"
#include "image/ImageStore.h"
#include "image/LongNames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace kvx::test {

namespace {

// The corpus: sizes chosen to take one, several and many clusters.
struct HostFile {
  const char* path;
  std::size_t size;
};
const HostFile kFiles[] = {
    {"/ONE.TXT", 100},       {"/TWO.BIN", 3000},          {"/THREE.DAT", 9000},
    {"/Long file name.txt", 1500}, {"/EMPTY.TXT", 0},     {"/SUB/R2.BIN", 5000},
    {"/SUB/DEEP/INNER.BIN", 2100}, {"/SUB/NOTE.TXT", 700},
};

std::vector<std::uint8_t> Content(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

void Walk(ImageStore& image, NodeArray& nodes, const std::string& path, std::uint32_t dirOffset,
          const std::vector<std::uint16_t>& dirClusters, std::vector<std::string> ancestors,
          std::vector<CorpusEntry>& out) {
  for (DirNode& node : nodes) {
    if (node.IsDotEntry() || (node.attr & attr::kVolumeLabel)) continue;
    CorpusEntry e;
    e.path = path + "/" + (node.longName.empty() ? StoredShortName(node.name.data(), node.ext.data(), 437) : node.longName);
    e.directory = node.IsDirectory();
    const std::uint32_t at = node.slot * entry::kSize;
    e.entryOffset = dirClusters.empty()
                        ? dirOffset + at
                        : image.ClusterOffset(dirClusters[at / image.clusterBytes]) + at % image.clusterBytes;
    if (node.cluster != 0) image.ChainClusters(node.cluster, e.clusters);
    e.ancestors = ancestors;
    out.push_back(e);
    if (e.directory && node.children) {
      auto below = ancestors;
      below.push_back(e.path);
      Walk(image, *node.children, e.path, 0, e.clusters, below, out);
    }
  }
}

}  // namespace

CorpusImage CorpusImage::Make(const TempDir& dir, unsigned kb) {
  const std::string img = dir / "corpus.ima";
  const std::string host = dir / "corpus-host";
  std::filesystem::remove(img);
  std::filesystem::create_directories(host + "/SUB/DEEP");
  CorpusImage made;
  const std::string i = " -i " + ShellQuote(img) + " ";
  if (RunCommand("mkfs.fat -C -n CORPUS " + ShellQuote(img) + " " + std::to_string(kb)).exitCode != 0 ||
      RunCommand("mmd" + i + "::/SUB ::/SUB/DEEP").exitCode != 0)
    throw std::runtime_error("mkfs.fat or mmd failed");
  unsigned seed = kb;
  for (const HostFile& f : kFiles) {
    const auto bytes = Content(f.size, ++seed);
    WriteFileBytes(host + f.path, bytes);
    made.contents[f.path] = bytes;
    if (RunCommand("mcopy" + i + ShellQuote(host + f.path) + " " + ShellQuote(std::string("::") + f.path)).exitCode != 0)
      throw std::runtime_error("mcopy failed");
  }
  made.bytes = ReadFileBytes(img);

  ImageStore image;
  image.WriteBytes(0, static_cast<std::uint32_t>(made.bytes.size()), made.bytes.data());
  image.imageSize = static_cast<std::uint32_t>(made.bytes.size());
  image.imagePresent = image.fileSystemReady = true;
  if (!image.EnsureTree()) throw std::runtime_error("corpus image has no tree");
  made.fatStart = image.fatStart;
  made.fatBytes = image.fatBytes;
  made.fatCount = image.fatCount;
  made.clusterBytes = image.clusterBytes;
  made.dataStart = image.dataStart;
  made.dataClusters = image.dataClusters;
  Walk(image, *image.rootNodes, "", image.rootStart, {}, {}, made.entries);
  return made;
}

const CorpusEntry& CorpusImage::Entry(const std::string& path) const {
  for (const CorpusEntry& e : entries)
    if (e.path == path) return e;
  throw std::runtime_error("no entry " + path);
}

std::vector<std::uint16_t> CorpusImage::Fat(std::uint32_t copy) const {
  return DecodeFat(bytes.data() + fatStart + copy * fatBytes, fatBytes, true);
}

void CorpusImage::SetFat(const std::vector<std::uint16_t>& fat, int copy) {
  const auto encoded = EncodeFat(fat, fatBytes, true);
  for (std::uint32_t k = 0; k < fatCount; ++k)
    if (copy < 0 || static_cast<std::uint32_t>(copy) == k)
      std::copy(encoded.begin(), encoded.end(), bytes.begin() + fatStart + k * fatBytes);
}

void CorpusImage::SetFatEntry(std::uint16_t cluster, std::uint16_t value, int copy) {
  for (std::uint32_t k = 0; k < fatCount; ++k) {
    if (copy >= 0 && static_cast<std::uint32_t>(copy) != k) continue;
    auto fat = Fat(k);
    fat[cluster] = value;
    SetFat(fat, static_cast<int>(k));
  }
}

std::set<std::string> CorpusImage::IntactFiles(const CorpusImage& sound) const {
  std::set<std::string> intact;
  std::vector<std::vector<std::uint16_t>> fats, soundFats;
  for (std::uint32_t k = 0; k < fatCount; ++k) fats.push_back(Fat(k)), soundFats.push_back(sound.Fat(k));
  auto untouched = [&](const CorpusEntry& e) {
    if (!std::equal(bytes.begin() + e.entryOffset, bytes.begin() + e.entryOffset + 32,
                    sound.bytes.begin() + e.entryOffset))
      return false;
    for (std::uint16_t c : e.clusters)
      for (std::uint32_t k = 0; k < fatCount; ++k)
        if (fats[k][c] != soundFats[k][c]) return false;
    return true;
  };
  for (const CorpusEntry& e : sound.entries) {
    if (e.directory || !untouched(e)) continue;
    bool above = true;
    for (const std::string& a : e.ancestors) above = above && untouched(sound.Entry(a));
    if (above) intact.insert(e.path);
  }
  return intact;
}

FsckResult Fsck(const std::string& image) {
  const CommandResult r = RunCommand("fsck.fat -n " + ShellQuote(image) + " 2>&1");
  return {r.exitCode, r.out};
}

std::multiset<std::string> CheckKinds(const std::string& json) {
  std::multiset<std::string> kinds;
  // Only the findings before the repair's own lists.
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (!document.is_object() || !document.contains("findings")) return kinds;
  for (const auto& finding : document["findings"]) kinds.insert(finding.value("kind", ""));
  return kinds;
}

std::vector<std::string> UnmappedFsckMessages(const std::string& fsckText, const std::multiset<std::string>& ours) {
  struct Mapping {
    const char* pattern;
    std::vector<std::string> kinds;
  };
  // Each message of fsck.fat 4.2 and the findings that say the same.
  const Mapping kMappings[] = {
      {"FATs differ", {"fat-copies-differ"}},
      {"share clusters", {"cross-linked"}},
      {"Contains a free cluster", {"chain-free"}},
      {"next_cluster on bad cluster|Contains a bad cluster", {"chain-bad"}},
      {"out of range", {"chain-outside"}},
      {"Circular cluster chain", {"chain-loops"}},
      // After a shared chain, fsck.fat counts the second file's chain as cut to nothing.
      {"File size is [0-9]+ bytes, cluster chain length is [0-9]+ bytes", {"chain-short", "cross-linked"}},
      {"File size is [0-9]+ bytes, cluster chain length is > [0-9]+ bytes", {"chain-long", "cross-linked"}},
      {"Reclaimed [0-9]+ unused clusters", {"lost-clusters"}},
      {"Bad short file name", {"bad-name"}},
      {"Expected a valid '\\.\\.?' entry", {"dot-missing"}},
      {"Invalid '\\.\\.?' entry", {"dot-wrong"}},
      {"Start does point to containing directory", {"cross-linked"}},
      {"Orphaned long file name part", {"long-name-orphan"}},
      {"Wrong checksum for long file name", {"long-name-checksum"}},
      {"stored in root directory and label .* stored in boot sector|Label in boot sector is", {"labels-differ"}},
      {"Directory has non-zero size", {"directory-size"}},
  };
  // What fsck.fat did or would do, the paths it names and its frame.
  const std::regex kNoFinding(
      "^(fsck\\.fat .*|.* [0-9]+ files, [0-9]+/[0-9]+ clusters|Leaving filesystem unchanged\\.|/.*|"
      "\\s+(Truncating|Auto-|Fixing|Renamed|Moving|Setting|Not auto|Using first|\\(Short name|Deleting|share clusters).*|)$");
  std::vector<std::string> unmapped;
  std::istringstream lines(fsckText);
  for (std::string line; std::getline(lines, line);) {
    std::string message = line;
    // "  share clusters." stands alone after the two paths it names.
    if (std::regex_match(line, kNoFinding) && line.find("share clusters") == std::string::npos) continue;
    bool mapped = false;
    for (const Mapping& m : kMappings) {
      if (!std::regex_search(message, std::regex(m.pattern))) continue;
      for (const std::string& k : m.kinds) mapped = mapped || ours.count(k) != 0;
      break;
    }
    if (!mapped) unmapped.push_back(line);
  }
  return unmapped;
}

bool ExtractAll(const std::string& image, const std::string& target) {
  std::filesystem::create_directories(target);
  return RunCommand("mcopy -s -n -i " + ShellQuote(image) + " ::/ " + ShellQuote(target)).exitCode == 0;
}

}  // namespace kvx::test
