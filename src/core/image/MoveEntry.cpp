#include "image/MoveEntry.h"

#include "image/BootSectorLayout.h"
#include "image/FatVolume.h"
#include "image/LongNames.h"
#include "image/NewEntry.h"
#include "shell/CodePage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kvx {

namespace {

// Points the ".." of the directory starting at `cluster` at `parentCluster`;
// its old value goes to `old`. False when slot 1 holds no "..".
bool SetDotDot(FatVolume& image, std::uint16_t cluster, std::uint16_t parentCluster, std::uint16_t* old = nullptr) {
  std::vector<std::uint8_t> bytes(image.clusterBytes);
  if (bytes.size() < 2 * entry::kSize || !image.ReadCluster(cluster, bytes.data(), image.clusterBytes)) return false;
  std::uint8_t* e = bytes.data() + entry::kSize;
  if (std::memcmp(e + entry::kName, "..         ", 11) != 0) return false;
  if (old) *old = boot::Get16(e, entry::kCluster);
  boot::Put16(e, entry::kCluster, parentCluster);
  return image.WriteCluster(cluster, bytes.data(), image.clusterBytes, false);
}

// Whether `dir` is `top` or lies below it.
bool Within(const NodeArray* dir, const NodeArray* top) {
  for (; dir; dir = dir->parent)
    if (dir == top) return true;
  return false;
}

// Position of the node of `dir` other than `except` whose long or short name is `name`; -1 if none.
int FindOther(const FatVolume& image, const NodeArray& dir, const DirNode* except, std::string_view name) {
  for (std::size_t i = 0; i < dir.size(); ++i) {
    const DirNode& node = dir[i];
    if (&node == except || node.IsDotEntry()) continue;
    if ((!node.longName.empty() && SameFileName(name, node.longName)) ||
        SameFileName(name, StoredShortName(node.name.data(), node.ext.data(), image.codePage)))
      return static_cast<int>(i);
  }
  return -1;
}

// The names the node gets in `target`.
NewName NamesFor(FatVolume& image, const DirNode& node, const NodeArray& target, std::string_view newName) {
  auto taken = [&](const ShortName& s) {
    return std::any_of(target.begin(), target.end(), [&](const DirNode& other) {
      return &other != &node && std::memcmp(other.name.data(), s.name.data(), 8) == 0 &&
             std::memcmp(other.ext.data(), s.ext.data(), 3) == 0;
    });
  };
  if (!newName.empty()) return NameForHost(newName, image.codePage, image.longNames, taken);
  const ShortName own{node.name, node.ext};
  if (!taken(own)) return NewName{own, node.caseFlags, Utf8ToUtf16(node.longName)};
  // Its short name is taken there: a new one, and the long name kept.
  return NameForHost(image.NameOnHost(node), image.codePage, image.longNames || !node.longName.empty(), taken);
}

}  // namespace

Status CheckEntryName(std::string_view name) {
  const std::u16string units = Utf8ToUtf16(name);
  std::string refused;
  for (char16_t c : units) {
    if (!LongNameRefuses(c)) continue;
    // Control characters as ^A.
    if (c < 0x20) refused += '^';
    refused += static_cast<char>(c < 0x20 ? '@' + c : c);
  }
  const bool dotsOnly = name.find_first_not_of(". ") == std::string_view::npos;
  if (!refused.empty() || dotsOnly || units.size() > lfn::kMaxChars)
    return Status::Fail(Cause::InvalidName, std::string(name), refused);
  return Status();
}

Status RenameNode(FatVolume& image, std::size_t index, std::string_view newName) {
  if (!image.EnsureTree() || !image.currentNodes) return Status::Fail(Cause::NoImage);
  // MoveNode checks a name it is given; an empty one would keep the names.
  if (newName.empty()) return CheckEntryName(newName);
  return MoveNode(image, index, *image.currentNodes, newName);
}

Status MoveNode(FatVolume& image, std::size_t index, NodeArray& target, std::string_view newName) {
  if (!image.EnsureTree() || !image.currentNodes) return Status::Fail(Cause::NoImage);
  NodeArray& source = *image.currentNodes;
  if (index >= source.size()) return Status::Fail(Cause::NotFound);
  const DirNode& node = source[index];
  const std::string oldName = image.ShownName(node);
  if (node.IsDotEntry()) return Status::Fail(Cause::NotFound, oldName);
  if (!newName.empty()) {
    if (Status valid = CheckEntryName(newName); !valid) return valid;
  }
  if (node.children && Within(&target, node.children.get())) return Status::Fail(Cause::Unsupported, oldName);
  const std::string wanted = newName.empty() ? oldName : std::string(newName);
  if (const int other = FindOther(image, target, &node, wanted); other >= 0)
    return Status::Fail(Cause::NameTaken, image.ShownName(target[other]));
  const bool sameDirectory = &target == &source;
  // Nothing to do: the same place under the same name.
  if (sameDirectory && (newName.empty() || newName == image.NameOnHost(node))) return Status();

  RawEntry32 raw{};
  if (Status read = image.ReadDirEntry(node, raw); !read) return read;
  const NewName names = NamesFor(image, node, target, newName);
  const std::uint32_t entries = EntryCount(names);
  const std::uint32_t oldEntries = node.slot - node.firstSlot + 1;

  KeepCurrentDirectory back(image);
  image.currentNodes = &target;
  // A full directory takes the new name in the old one's place when it fits there.
  const bool deleteFirst = image.DirectoryRoom(entries) == kNoRoom;
  if (deleteFirst && !(sameDirectory && entries <= oldEntries))
    return Status::Fail(target.IsRoot() ? Cause::DirectoryFull : Cause::ImageFull);

  // A moved directory's ".." follows it; the old value puts it back on failure.
  const bool movesDotDot =
      !sameDirectory && node.children && node.children->size() > 1 && (*node.children)[1].IsDotDot();
  std::uint16_t oldParent = 0;
  if (movesDotDot && !SetDotDot(image, node.cluster, target.firstCluster, &oldParent))
    return Status::Fail(Cause::ImageFull, oldName);
  auto undoDotDot = [&] {
    if (movesDotDot) SetDotDot(image, source[index].cluster, oldParent);
  };

  if (deleteFirst) {
    image.currentNodes = &source;
    if (Status gone = image.DeleteDirEntry(node); !gone) return gone;
    image.currentNodes = &target;
    if (Status written = WriteNewEntry(image, names, raw); !written) {
      // Only memory can fail here: the old entry's slots were free for it.
      return written;
    }
  } else {
    if (Status written = WriteNewEntry(image, names, raw); !written) {
      undoDotDot();
      return written;
    }
    image.currentNodes = &source;
    // The node array may have grown: the node is found again by position.
    if (Status gone = image.DeleteDirEntry(source[index]); !gone) {
      image.currentNodes = &target;
      image.DeleteDirEntry(target.nodes.back());
      target.nodes.pop_back();
      undoDotDot();
      return gone;
    }
  }

  // The tree follows: the new node takes the old one's children.
  DirNode& moved = target.nodes.back();
  DirNode& old = source[index];
  if (old.children) {
    moved.children = std::move(old.children);
    moved.children->parent = &target;
    if (moved.children->size() > 1 && (*moved.children)[1].IsDotDot())
      (*moved.children)[1].cluster = target.firstCluster;
  }
  source.nodes.erase(source.nodes.begin() + static_cast<std::ptrdiff_t>(index));
  return Status();
}

}  // namespace kvx
