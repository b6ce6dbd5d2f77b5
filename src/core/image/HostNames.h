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

// Upper and lower case of a code-page byte, where the page holds the other
// case (é <-> É in 437; â stays, 437 has no Â).
char UpperOem(char c, int codePage);
char LowerOem(char c, int codePage);
// Whether a short name may hold this code-page byte (DOS refuses
// " * + , . / : ; < = > ? [ \ ] | and blanks in names).
bool ShortNameCanHold(unsigned char c);

// The host file name of an entry from the name it shows (UTF-8: its long
// name, else its 8.3 name), made safe for the host ('/' and NUL replaced,
// "." and ".." and empty names renamed).
std::string HostNameFor(std::string shownName);

}  // namespace kvx
