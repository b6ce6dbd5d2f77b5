#pragma once
// Deleting entries, creating directories and the volume label.

#include "image/DirEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvx {

class FatVolume;
class UserInterface;

// Deletes a file or an empty directory of the current directory; with
// doIt false only answers whether it could.
bool DeleteEntry(FatVolume& image, const std::uint8_t* name8, const std::uint8_t* ext3, bool doIt);
// Deletes the entry a host path's name maps to.
bool DeleteByHostName(FatVolume& image, const std::string& hostPath);
// Creates a subdirectory of the current directory, named as a host name maps.
bool MakeDirectory(FatVolume& image, const std::string& name);
// Sets the label (UTF-8, at most 11 characters in the image's code page) or,
// without one, removes it.
bool SetVolumeLabel(FatVolume& image, const std::optional<std::string>& label);

enum class DeleteOutcome { Deleted, NonEmptyDirectory, Declined, Nothing };
// Deletes the given items of the current list ("." names are never
// deleted): every one is tried first and a non-empty directory refuses them
// all; with `ask`, a Yes/No question names the count and bytes of `shown`
// (the entries the status bar counts).
DeleteOutcome DeleteEntries(UserInterface& ui, FatVolume& image, const std::vector<ListEntry>& items,
                            const std::vector<ListEntry>& shown, bool ask);

}  // namespace kvx
