#pragma once
// Deleting entries, creating directories and the volume label.

#include "image/DirEntry.h"
#include "shell/Status.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvx {

class FatVolume;
class UserInterface;

// Deletes node `index` of the current directory, a file or an empty
// directory, with its long-name entries; with doIt false only answers
// whether it could. Nothing changes on failure.
Status DeleteNode(FatVolume& image, std::size_t index, bool doIt);
// Deletes node `index` of the current directory and, for a directory,
// everything below it: its entry goes first (nothing changes when that
// fails), then every cluster of the tree is freed. Read-only entries go as
// DeleteNode lets them.
Status DeleteTree(FatVolume& image, std::size_t index);
// The same for the entry of this 8.3 name.
Status DeleteEntry(FatVolume& image, const std::uint8_t* name8, const std::uint8_t* ext3, bool doIt);
// Deletes the entry a host path's name names (its long or short name,
// without regard to case).
Status DeleteByHostName(FatVolume& image, const std::string& hostPath);
// Creates a subdirectory of the current directory under a host name: its
// long name, and a short one, as injection names files.
Status MakeDirectory(FatVolume& image, const std::string& name);
// Enters the subdirectory a host name names, made first when there is none.
// The new one is entered as made, not looked up by name: without long
// names its short name is not the host name.
Status EnterOrMakeDirectory(FatVolume& image, const std::string& name);

// The 11 label bytes for a label typed by a person (UTF-8): letters upper
// case, blanks padding. Characters DOS refuses in a label (* ? . " / \ [ ] :
// ; | = , + < > and control characters), characters beyond ASCII (checkers
// remove such labels) and more than 11 characters are refused.
Status LabelBytes(const std::string& label, int codePage, std::array<std::uint8_t, 11>& out);
// Whether a label may hold this character (UTF-8, one character).
bool LabelCanHold(const std::string& character, int codePage);
// Sets the label or, without one, removes it; the old label's entries and
// their long-name entries go, and the boot sector's copy follows.
Status SetVolumeLabel(FatVolume& image, const std::optional<std::string>& label);

enum class DeleteOutcome { Deleted, NonEmptyDirectory, Declined, Nothing, Failed };
// Deletes the given items of the current list ("." names are never
// deleted): every one is tried first and a non-empty directory refuses them
// all; with `ask`, a Yes/No question names the count and bytes of `shown`
// (the entries the status bar counts). A deletion that fails is shown and
// ends the run (Failed).
DeleteOutcome DeleteEntries(UserInterface& ui, FatVolume& image, const std::vector<ListEntry>& items,
                            const std::vector<ListEntry>& shown, bool ask);

}  // namespace kvx
