#include "image/NewEntry.h"

#include "image/FatVolume.h"
#include "shell/CodePage.h"

#include <cstring>

namespace kvx {

NewName ChooseName(FatVolume& image, std::string_view hostName) {
  return NameForHost(hostName, image.codePage, image.longNames,
                     [&](const ShortName& s) { return image.FindNode(s.name.data(), s.ext.data()) >= 0; });
}

std::uint32_t EntryCount(const NewName& name) {
  return 1 + static_cast<std::uint32_t>((name.longName.size() + lfn::kCharsPerEntry - 1) / lfn::kCharsPerEntry);
}

Status NameNewEntry(FatVolume& image, std::string_view hostName, std::uint32_t dataBytes, NewName& names) {
  // Two names are the same file when they are equal but for case.
  if (const int same = image.FindByName(std::string(hostName)); same >= 0)
    return Status::Fail(Cause::NameTaken, image.ShownName((*image.currentNodes)[same]));
  names = ChooseName(image, hostName);
  const std::uint32_t entries = EntryCount(names);
  if (image.DirectoryRoom(entries) == kNoRoom)
    return Status::Fail(image.currentNodes->IsRoot() ? Cause::DirectoryFull : Cause::ImageFull);
  if (!image.HasRoomFor(dataBytes, entries)) return Status::Fail(Cause::ImageFull);
  return Status();
}

Status WriteNewEntry(FatVolume& image, const NewName& name, RawEntry32 entry, std::unique_ptr<NodeArray> children) {
  std::memcpy(entry.data() + entry::kName, name.shortName.name.data(), 8);
  std::memcpy(entry.data() + entry::kExt, name.shortName.ext.data(), 3);
  entry[caseflag::kOffset] = name.caseFlags;
  std::vector<RawEntry32> run;
  if (!name.longName.empty()) run = LongNameEntries(name.longName, entry.data() + entry::kName);
  run.push_back(entry);
  std::uint32_t firstSlot = 0;
  if (image.AddDirEntries(run, &firstSlot) == kNoRoom)
    return Status::Fail(image.currentNodes && image.currentNodes->IsRoot() ? Cause::DirectoryFull : Cause::ImageFull);
  DirNode node = EntryToNode(entry.data());
  node.firstSlot = firstSlot;
  node.slot = firstSlot + static_cast<std::uint32_t>(run.size()) - 1;
  node.longName = Utf16ToUtf8(name.longName);
  node.children = std::move(children);
  image.AppendNode(std::move(node));
  return Status();
}

}  // namespace kvx
