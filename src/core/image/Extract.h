#pragma once
// Copying files and directory trees out of the image into a host directory.
// The image is only read; the current directory is the same afterwards.

#include "image/FatVolume.h"
#include "image/TransferRun.h"
#include "shell/Settings.h"
#include "ui/UserInterface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvx {

// Creates one directory level; a trailing '/' is dropped, failures are ignored.
void CreateHostDirectory(const std::string& path);

// Copies node `index` of the current directory to target/<host name>, with the
// entry's date and time. A file already there is replaced only once the copy
// is complete (a symbolic link is replaced, not written through); a failed copy
// leaves no new file behind. hostPath (may be null) receives the host path as
// soon as the file is about to be created; it stays empty for earlier failures.
// A failure says whether the image is damaged or the host refused.
Status ExtractNode(FatVolume& image, std::uint16_t index, const std::string& target, std::string* hostPath);

// The bytes of every file below a directory item ("." and ".." not followed).
std::uint32_t DirectoryBytes(FatVolume& image, const ListEntry& item);

// One item (file or directory) of the current directory. `ask` is the caller's
// ask flag (in/out); `overwriteExtract` is the setting each walked directory's
// own ask flag starts from. False when the item was skipped, failed or
// cancelled; failures are counted and shown through the run, a cancel stops
// it; "." and ".." are never walked.
bool ExtractItem(TransferRun& run, FatVolume& image, const ListEntry& item, const std::string& target,
                 ExtractMethod method, bool& ask, bool overwriteExtract);

// The extract command on the current list: the selected items (all when none
// is selected), with their byte total, the "Extracting file" progress and busy
// mode. Directories count DirectoryBytes unless methodSetting is None. Not
// ran when there is nothing to do (empty list, no readable tree).
TransferOutcome ExtractEntries(UserInterface& ui, FatVolume& image, std::vector<ListEntry>& items,
                               const std::string& target, ExtractMethod method, ExtractMethod methodSetting,
                               bool overwriteExtract);

// The whole image, its tree recreated under target. `ask` carries the replace
// question's state from one image to the next. Not ran when the image has no
// readable tree.
TransferOutcome ExtractWholeImage(UserInterface& ui, FatVolume& image, const std::string& target, bool& ask,
                                  bool overwriteExtract);
// The same with an ask flag starting as overwriteExtract.
TransferOutcome ExtractWholeImage(UserInterface& ui, FatVolume& image, const std::string& target,
                                  bool overwriteExtract);

}  // namespace kvx
