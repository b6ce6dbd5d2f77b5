#pragma once
// Renaming an entry and moving it to another directory of the same image:
// the entry is written anew under its new name and the old one goes; its
// attributes, dates, first cluster and size stay, and so do its clusters.

#include "image/DirEntry.h"
#include "shell/Status.h"

#include <cstddef>
#include <string_view>

namespace kvx {

class FatVolume;

// Whether a name typed for an entry can be one: not empty, not "." or "..",
// no control character and none of \ / : * ? " < > |, at most 255
// characters. Fails with InvalidName, the refused characters as detail.
Status CheckEntryName(std::string_view name);

// Renames node `index` of the current directory. The new name gets a long
// and a short name as a new entry does (the image's long-names setting
// applies); only the case may differ from the old one. Fails, changing
// nothing, with InvalidName, NameTaken (another entry of the directory has
// the name), NotFound ("." or ".."), DirectoryFull or ImageFull.
Status RenameNode(FatVolume& image, std::size_t index, std::string_view newName);

// Moves node `index` of the current directory into `target`, a directory of
// the same tree, under `newName` (empty: it keeps its names, the short one
// changing only when the target has it already). A moved directory's ".."
// names its new parent. Fails, changing nothing, as RenameNode does, and
// with Unsupported when a directory would go into itself or below itself.
Status MoveNode(FatVolume& image, std::size_t index, NodeArray& target, std::string_view newName = {});

}  // namespace kvx
