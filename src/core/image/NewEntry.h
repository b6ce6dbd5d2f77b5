#pragma once
// A new file or directory entry of the current directory: its names (long
// and short) chosen among the names already there, and the run of entries
// written for it.

#include "image/DirEntry.h"
#include "image/LongNames.h"
#include "shell/Status.h"

#include <memory>
#include <string_view>

namespace kvx {

class FatVolume;

// The names a host name gets here: long-name entries where it needs them
// (and the image writes them), a short name no entry here has.
NewName ChooseName(FatVolume& image, std::string_view hostName);
// How many entries the name takes: its long-name entries and the short one.
std::uint32_t EntryCount(const NewName& name);
// The names of a new entry for `hostName` in the current directory, once no
// entry there has that name and the directory and the image have room for
// its entries and `dataBytes`; fails with NameTaken, DirectoryFull or ImageFull.
Status NameNewEntry(FatVolume& image, std::string_view hostName, std::uint32_t dataBytes, NewName& names);

// Writes the entry (its name bytes and case flags from `name`, the rest from
// `entry`) with its long-name entries, and adds its node, which owns
// `children` for a directory. Nothing changes on failure.
Status WriteNewEntry(FatVolume& image, const NewName& name, RawEntry32 entry,
                     std::unique_ptr<NodeArray> children = nullptr);

}  // namespace kvx
