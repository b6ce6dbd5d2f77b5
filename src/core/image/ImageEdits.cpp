#include "image/ImageEdits.h"

#include "image/BootSectorLayout.h"
#include "image/DosDateTime.h"
#include "image/FatVolume.h"
#include "image/EntryNames.h"
#include "image/HostNames.h"
#include "image/LongNames.h"
#include "image/NewEntry.h"
#include "image/TreeWalk.h"
#include "shell/CodePage.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/UserInterface.h"

#include <algorithm>
#include <cstring>

namespace kvx {

namespace {

std::vector<std::uint8_t> Entry(const std::uint8_t* name8, const std::uint8_t* ext3, std::uint8_t attributes,
                                DosDateTime when, std::uint16_t cluster) {
  std::vector<std::uint8_t> e(entry::kSize, 0);
  std::memcpy(e.data() + entry::kName, name8, 8);
  std::memcpy(e.data() + entry::kExt, ext3, 3);
  e[entry::kAttr] = attributes;
  boot::Put16(e.data(), entry::kTime, when.time);
  boot::Put16(e.data(), entry::kDate, when.date);
  boot::Put16(e.data(), entry::kCluster, cluster);
  return e;
}

const std::uint8_t kDot[11] = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
const std::uint8_t kDotDot[11] = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

}  // namespace

Status DeleteNode(FatVolume& image, std::size_t index, bool doIt) {
  if (!image.EnsureTree() || !image.currentNodes) return Status::Fail(Cause::NoImage);
  if (index >= image.currentNodes->size()) return Status::Fail(Cause::NotFound);
  const DirNode& node = (*image.currentNodes)[index];
  const std::string name = image.ShownName(node);
  if (node.IsDotEntry()) return Status::Fail(Cause::NotFound, name);
  if (node.IsDirectory() && node.children && !node.children->HoldsOnlyDots())
    return Status::Fail(Cause::NotEmpty, name);
  if (!doIt) return Status();
  // The entry goes first: when it is not where the tree says, nothing is freed.
  if (Status gone = image.DeleteDirEntry(node); !gone) {
    if (UserInterface* ui = image.userInterface()) ui->Message("Internal delerror", "", Buttons::Ok, Icon::None);
    return gone;
  }
  // A directory entry the tree does not follow ("." or ".." out of place)
  // names clusters of another directory: they stay.
  const bool owned = !node.IsDirectory() || node.children;
  if (node.cluster != 0 && owned) image.FreeChain(node.cluster);
  image.RemoveNode(static_cast<std::uint16_t>(index));
  return Status();
}

namespace {

// The first clusters of the chains the tree below the current directory owns.
struct OwnedChains : TreeVisitor {
  explicit OwnedChains(FatVolume& volume) : image(volume) {}
  Next Item(const ListEntry& item) override {
    const DirNode& node = (*image.currentNodes)[item.nodeIndex];
    // A directory entry the tree does not follow names clusters of another directory.
    if (node.IsDotEntry() || (node.IsDirectory() && !node.children)) return Next::Continue;
    if (node.cluster != 0) firsts.push_back(node.cluster);
    return node.children ? Next::Enter : Next::Continue;
  }
  FatVolume& image;
  std::vector<std::uint16_t> firsts;
};

}  // namespace

Status DeleteTree(FatVolume& image, std::size_t index) {
  if (!image.EnsureTree() || !image.currentNodes) return Status::Fail(Cause::NoImage);
  if (index >= image.currentNodes->size()) return Status::Fail(Cause::NotFound);
  const DirNode& node = (*image.currentNodes)[index];
  if (node.IsDotEntry() || !node.children) return DeleteNode(image, index, true);
  OwnedChains chains(image);
  {
    KeepCurrentDirectory back(image);
    if (!image.ChangeDirectory(DirectoryMove::Enter, static_cast<std::uint16_t>(index)) ||
        !WalkTree(image, chains, kSortDiskOrder, ListDetail::Bare))
      return Status::Fail(Cause::NotFound, image.ShownName(node));
  }
  if (node.cluster != 0) chains.firsts.push_back(node.cluster);
  if (Status gone = image.DeleteDirEntry(node); !gone) return gone;
  for (std::uint16_t first : chains.firsts) image.FreeChain(first);
  image.RemoveNode(static_cast<std::uint16_t>(index));
  return Status();
}

Status DeleteEntry(FatVolume& image, const std::uint8_t* name8, const std::uint8_t* ext3, bool doIt) {
  if (!image.EnsureTree()) return Status::Fail(Cause::NoImage);
  const int index = image.FindNode(name8, ext3);
  if (index < 0) return Status::Fail(Cause::NotFound, StoredShortName(name8, ext3, image.codePage));
  return DeleteNode(image, static_cast<std::size_t>(index), doIt);
}

Status DeleteByHostName(FatVolume& image, const std::string& hostPath) {
  if (!image.EnsureTree()) return Status::Fail(Cause::NoImage);
  const std::string name = hostPath.substr(hostPath.rfind('/') + 1);
  const int index = image.FindByName(name);
  if (index < 0) return Status::Fail(Cause::NotFound, name);
  return DeleteNode(image, static_cast<std::size_t>(index), true);
}

Status MakeDirectory(FatVolume& image, const std::string& name) {
  if (!image.EnsureTree() || !image.currentNodes) return Status::Fail(Cause::NoImage);
  NewName names;
  if (Status room = NameNewEntry(image, name, 2 * entry::kSize, names); !room) return room;
  const std::uint16_t added = image.FirstFreeCluster();
  if (added == 0) return Status::Fail(Cause::ImageFull);
  const std::uint16_t parent = image.currentNodes->firstCluster;

  const DosDateTime now = CurrentDosDateTime();
  std::vector<std::uint8_t> block = Entry(kDot, kDot + 8, attr::kDirectory, now, added);
  const auto dotDot = Entry(kDotDot, kDotDot + 8, attr::kDirectory, now, parent);
  block.insert(block.end(), dotDot.begin(), dotDot.end());
  block.resize(3 * entry::kSize, 0);
  RawEntry32 newEntry{};
  const auto fields = Entry(kDot, kDot + 8, attr::kDirectory, now, added);
  std::copy(fields.begin(), fields.end(), newEntry.begin());

  image.SetFatEntry(added, kFatEndMark);
  if (!image.WriteCluster(added, block.data(), static_cast<std::uint32_t>(block.size()), true) ||
      !image.WriteFat()) {
    image.FreeChain(added);
    return Status::Fail(Cause::ImageFull);
  }
  std::unique_ptr<NodeArray> children;
  if (Status built = image.BuildNodeArray(block.data(), 2, image.currentNodes, added, false, children); !built) {
    image.FreeChain(added);
    return built;
  }
  if (Status written = WriteNewEntry(image, names, newEntry, std::move(children)); !written) {
    image.FreeChain(added);
    return written;
  }
  return Status();
}

Status EnterOrMakeDirectory(FatVolume& image, const std::string& name) {
  if (image.ChangeDirectoryByName(name)) return Status();
  if (Status made = MakeDirectory(image, name); !made) return made;
  // The new node is the last one of the directory.
  const std::size_t added = image.currentNodes->size() - 1;
  if (!image.ChangeDirectory(DirectoryMove::Enter, static_cast<std::uint16_t>(added)))
    return Status::Fail(Cause::NotFound, name);
  return Status();
}

namespace {

// Characters DOS refuses in a label; fsck.fat also removes labels with
// characters beyond ASCII, so they are refused too.
bool LabelRefuses(unsigned char c) { return c < 0x20 || c >= 0x7F || std::strchr("*?.\"/\\[]:;|=,+<>", c); }

std::uint8_t LabelChecksum(const std::uint8_t* e) {
  std::uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + e[i]);
  return sum;
}

}  // namespace

Status LabelBytes(const std::string& label, int codePage, std::array<std::uint8_t, 11>& out) {
  out.fill(' ');
  const std::string oem = Utf8ToOem(label, codePage, '\0');
  std::string refused;
  for (std::size_t i = 0; i < oem.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(oem[i]);
    if (c == 0 || LabelRefuses(c)) refused += c == 0 ? std::string("?") : std::string(1, static_cast<char>(c));
  }
  if (!refused.empty())
    return Status::Fail(Cause::InvalidName, label, FormatTextId(kTxtLabelCannotHold, {OemToUtf8(refused, codePage)}));
  if (oem.size() > out.size())
    return Status::Fail(Cause::InvalidName, label, FormatTextId(kTxtLabelCannotHold, {std::to_string(oem.size())}));
  for (std::size_t i = 0; i < oem.size(); ++i) out[i] = static_cast<std::uint8_t>(UpperOem(oem[i], codePage));
  return Status();
}

bool LabelCanHold(const std::string& character, int codePage) {
  const std::string oem = Utf8ToOem(character, codePage, '\0');
  return oem.size() == 1 && oem[0] != '\0' && !LabelRefuses(static_cast<unsigned char>(oem[0]));
}

Status SetVolumeLabel(FatVolume& image, const std::optional<std::string>& label) {
  if (!image.EnsureTree()) return Status::Fail(Cause::NoImage);
  std::array<std::uint8_t, 11> text;
  text.fill(' ');
  if (label) {
    if (Status valid = LabelBytes(*label, image.codePage, text); !valid) return valid;
  }
  std::vector<std::uint8_t> root(image.rootEntries * entry::kSize, 0);
  if (!image.ReadBytes(image.rootStart, static_cast<std::uint32_t>(root.size()), root.data()))
    return Status::Fail(Cause::NoImage);
  for (std::uint32_t i = 0; i < image.rootEntries; ++i) {
    std::uint8_t* e = root.data() + i * entry::kSize;
    if (e[0] == entry::kEnd) break;
    // Long-name entries carry the label bit too; they are not labels.
    if (e[0] == entry::kDeleted || !(e[entry::kAttr] & attr::kVolumeLabel) || e[entry::kAttr] == attr::kLongName)
      continue;
    // A label's long-name entries stand before it, as a file's do.
    const std::uint8_t sum = LabelChecksum(e);
    e[0] = entry::kDeleted;
    for (std::uint32_t j = i; j-- > 0;) {
      std::uint8_t* l = root.data() + j * entry::kSize;
      if (l[entry::kAttr] != attr::kLongName || l[0] == entry::kDeleted || l[13] != sum) break;
      l[0] = entry::kDeleted;
    }
  }
  image.hasLabel = false;
  image.volumeLabel.fill(' ');

  // The boot sector's copy of the label follows, as checkers expect.
  std::uint8_t head[boot::kHeadBytes];
  image.ReadBytes(0, boot::kHeadBytes, head);
  const bool extended = head[boot::kExtendedSignature] == boot::kExtendedSignatureValue;
  auto writeBootLabel = [&](const std::uint8_t* eleven) {
    return !extended || image.WriteBytes(boot::kVolumeLabel, 11, eleven);
  };
  const Status written = Status::Fail(Cause::ImageFull);

  if (!label) {
    return image.WriteBytes(image.rootStart, static_cast<std::uint32_t>(root.size()), root.data()) &&
                   writeBootLabel(reinterpret_cast<const std::uint8_t*>("NO NAME    "))
               ? Status()
               : written;
  }
  std::uint32_t slot = image.rootEntries;
  for (std::uint32_t i = 0; i < image.rootEntries && slot == image.rootEntries; ++i)
    if (root[i * entry::kSize] == entry::kDeleted || root[i * entry::kSize] == entry::kEnd) slot = i;
  if (slot == image.rootEntries) return Status::Fail(Cause::DirectoryFull);
  if (root[slot * entry::kSize] == entry::kEnd && slot + 1 < image.rootEntries)
    root[(slot + 1) * entry::kSize] = entry::kEnd;
  const auto e = Entry(text.data(), text.data() + 8, attr::kVolumeLabel, CurrentDosDateTime(), 0);
  std::memcpy(root.data() + slot * entry::kSize, e.data(), entry::kSize);
  const bool ok = image.WriteBytes(image.rootStart, static_cast<std::uint32_t>(root.size()), root.data()) &&
                  writeBootLabel(text.data());
  image.hasLabel = ok;
  if (ok) image.volumeLabel = text;
  return ok ? Status() : written;
}

DeleteOutcome DeleteEntries(UserInterface& ui, FatVolume& image, const std::vector<ListEntry>& items,
                            const std::vector<ListEntry>& shown, bool ask) {
  std::vector<const ListEntry*> targets;
  for (const ListEntry& item : items)
    if (!item.displayName.empty() && item.displayName[0] != '.') targets.push_back(&item);
  if (targets.empty()) return DeleteOutcome::Nothing;
  for (const ListEntry* t : targets) {
    if (!DeleteNode(image, t->nodeIndex, false)) {
      ui.Message(LoadText(kTxtCannotDeleteNonEmptyDir), "", Buttons::Ok, Icon::None);
      return DeleteOutcome::NonEmptyDirectory;
    }
  }
  if (ask) {
    unsigned long bytes = 0;
    for (const ListEntry& e : shown) bytes += e.size;
    const std::string question = FormatTextId(kTxtConfirmDeleteFiles, {static_cast<unsigned long>(shown.size()), bytes});
    if (ui.Confirm(question, LoadText(kTxtDelete)) != Answer::Yes) return DeleteOutcome::Declined;
  }
  // Deleting a node moves the ones after it: the last go first.
  std::vector<const ListEntry*> byPlace = targets;
  std::sort(byPlace.begin(), byPlace.end(), [](const ListEntry* a, const ListEntry* b) { return a->nodeIndex > b->nodeIndex; });
  for (const ListEntry* t : byPlace) {
    if (Status gone = DeleteNode(image, t->nodeIndex, true); !gone) {
      ui.Message(FormatTextId(kTxtCannotDelete, {t->displayName}) + "\n" + gone.Text(), "", Buttons::Ok, Icon::Error);
      return DeleteOutcome::Failed;
    }
  }
  return DeleteOutcome::Deleted;
}

}  // namespace kvx
