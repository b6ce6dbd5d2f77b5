#include "image/ImageEdits.h"

#include "image/BootSectorLayout.h"
#include "image/DosDateTime.h"
#include "image/FatVolume.h"
#include "image/HostNames.h"
#include "shell/CodePage.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/UserInterface.h"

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

bool DeleteEntry(FatVolume& image, const std::uint8_t* name8, const std::uint8_t* ext3, bool doIt) {
  if (!image.EnsureTree() || !image.currentNodes || image.currentNodes->empty()) return false;
  const int index = image.FindNode(name8, ext3);
  if (index < 0) return false;
  const DirNode& node = (*image.currentNodes)[index];
  if (node.IsDot() || node.IsDotDot()) return false;
  if (node.IsDirectory() && node.childCount() > 2) return false;
  if (!doIt) return true;
  if (!image.DeleteDirEntry(name8, ext3)) {
    // The tree did not match the disk; the node and its clusters go all the same.
    if (UserInterface* ui = image.userInterface()) ui->Message("Internal delerror", "", Buttons::Ok, Icon::None);
  }
  if (node.cluster != 0) image.FreeChain(node.cluster);
  image.RemoveNode(static_cast<std::uint16_t>(index));
  return true;
}

bool DeleteByHostName(FatVolume& image, const std::string& hostPath) {
  const ShortName n = ShortNameForHost(hostPath, image.codePage);
  return DeleteEntry(image, n.name.data(), n.ext.data(), true);
}

bool MakeDirectory(FatVolume& image, const std::string& name) {
  if (!image.HasRoomFor(64)) return false;
  const std::uint16_t added = image.FirstFreeCluster();
  if (added == 0) return false;
  const NodeArray& current = *image.currentNodes;
  const bool inRoot = image.currentNodes == image.rootNodes.get();
  const std::uint16_t parent = (!inRoot && !current.empty() && current[0].IsDot()) ? current[0].cluster : 0;
  const ShortName n = ShortNameForHost(name, image.codePage);
  if (image.FindNode(n.name.data(), n.ext.data()) >= 0) return false;

  const DosDateTime now = CurrentDosDateTime();
  std::vector<std::uint8_t> block = Entry(kDot, kDot + 8, attr::kDirectory, now, added);
  const auto dotDot = Entry(kDotDot, kDotDot + 8, attr::kDirectory, now, parent);
  block.insert(block.end(), dotDot.begin(), dotDot.end());
  block.resize(3 * entry::kSize, 0);
  const auto newEntry = Entry(n.name.data(), n.ext.data(), attr::kDirectory, now, added);

  image.SetFatEntry(added, kFatEndMark);
  if (!image.WriteCluster(added, block.data(), static_cast<std::uint32_t>(block.size()), true) ||
      !image.WriteFat() || image.AddDirEntry(newEntry.data()) == kNoRoom) {
    image.FreeChain(added);
    return false;
  }
  DirNode node = EntryToNode(newEntry.data());
  if (!image.BuildNodeArray(block.data(), 2, image.currentNodes, true, node.owned)) return false;
  return image.AppendNode(std::move(node));
}

bool SetVolumeLabel(FatVolume& image, const std::optional<std::string>& label) {
  if (!image.EnsureTree()) return false;
  std::array<std::uint8_t, 11> text;
  text.fill(' ');
  if (label) {
    const std::string oem = Utf8ToOem(*label, image.codePage, '_');
    std::memcpy(text.data(), oem.data(), std::min<std::size_t>(oem.size(), 11));
  }
  std::vector<std::uint8_t> root(image.rootEntries * entry::kSize, 0);
  if (!image.ReadBytes(image.rootStart, static_cast<std::uint32_t>(root.size()), root.data())) return false;
  for (std::uint32_t i = 0; i < image.rootEntries; ++i) {
    std::uint8_t* e = root.data() + i * entry::kSize;
    if (e[0] == entry::kEnd) break;
    // Long-name entries carry the label bit too; they are not labels.
    if (e[0] != entry::kDeleted && (e[entry::kAttr] & attr::kVolumeLabel) && e[entry::kAttr] != attr::kLongName)
      e[0] = entry::kDeleted;
  }
  image.hasLabel = false;
  image.volumeLabel.fill(' ');

  // The boot sector's copy of the label follows, as checkers expect.
  std::uint8_t head[boot::kHeadBytes];
  image.ReadBytes(0, boot::kHeadBytes, head);
  const bool extended = head[boot::kExtendedSignature] == 0x29;
  auto writeBootLabel = [&](const std::uint8_t* eleven) {
    return !extended || image.WriteBytes(boot::kVolumeLabel, 11, eleven);
  };

  if (!label) {
    return image.WriteBytes(image.rootStart, static_cast<std::uint32_t>(root.size()), root.data()) &&
           writeBootLabel(reinterpret_cast<const std::uint8_t*>("NO NAME    "));
  }
  std::uint32_t slot = image.rootEntries;
  for (std::uint32_t i = 0; i < image.rootEntries && slot == image.rootEntries; ++i)
    if (root[i * entry::kSize] == entry::kDeleted || root[i * entry::kSize] == entry::kEnd) slot = i;
  if (slot == image.rootEntries) return false;
  if (root[slot * entry::kSize] == entry::kEnd && slot + 1 < image.rootEntries)
    root[(slot + 1) * entry::kSize] = entry::kEnd;
  const auto e = Entry(text.data(), text.data() + 8, attr::kVolumeLabel, CurrentDosDateTime(), 0);
  std::memcpy(root.data() + slot * entry::kSize, e.data(), entry::kSize);
  const bool ok = image.WriteBytes(image.rootStart, static_cast<std::uint32_t>(root.size()), root.data()) &&
                  writeBootLabel(text.data());
  image.hasLabel = ok;
  if (ok) image.volumeLabel = text;
  return ok;
}

DeleteOutcome DeleteEntries(UserInterface& ui, FatVolume& image, const std::vector<ListEntry>& items,
                            const std::vector<ListEntry>& shown, bool ask) {
  std::vector<const ListEntry*> targets;
  for (const ListEntry& item : items)
    if (!item.displayName.empty() && item.displayName[0] != '.') targets.push_back(&item);
  if (targets.empty()) return DeleteOutcome::Nothing;
  for (const ListEntry* t : targets) {
    if (!DeleteEntry(image, t->rawName.data(), t->rawExt.data(), false)) {
      ui.Message(LoadText(kTxtCannotDeleteNonEmptyDir), "", Buttons::Ok, Icon::None);
      return DeleteOutcome::NonEmptyDirectory;
    }
  }
  if (ask) {
    unsigned long bytes = 0;
    for (const ListEntry& e : shown) bytes += e.size;
    const std::string question = FormatTextId(kTxtConfirmDeleteFiles, {static_cast<unsigned long>(shown.size()), bytes});
    if (ui.Message(question, LoadText(kTxtDelete), Buttons::YesNo, Icon::None) != Answer::Yes)
      return DeleteOutcome::Declined;
  }
  for (const ListEntry* t : targets) DeleteEntry(image, t->rawName.data(), t->rawExt.data(), true);
  return DeleteOutcome::Deleted;
}

}  // namespace kvx
