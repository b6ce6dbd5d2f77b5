#pragma once
// The one mapping between host file names (UTF-8) and 8.3 names in the image
// (OEM code page bytes), used wherever a host name meets an image name.

#include "image/EntryNames.h"

#include <string>
#include <string_view>

namespace kvx {

// The 8.3 name a host file gets in the image: the file name part of the
// path in the image's code page, upper case, leading dots dropped, characters
// a FAT name cannot hold replaced by '_', cut to 8.3 by SplitHostName.
ShortName ShortNameForHost(std::string_view hostPath, int codePage);

// Upper case of a code-page byte, where the page holds the capital (é -> É
// in 437; â stays, 437 has no Â).
char UpperOem(char c, int codePage);

// The host file name of an image entry: its display name in UTF-8, made safe
// for the host ('/' and NUL replaced, "." and ".." and empty names renamed).
std::string HostNameForEntry(const std::uint8_t* name8, const std::uint8_t* ext3, int codePage);

}  // namespace kvx
