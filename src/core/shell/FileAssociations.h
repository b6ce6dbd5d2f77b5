#pragma once
// Opening image files (.IMA, .IMG) and image list files (.KVL) with this
// program from the desktop: a desktop entry, shared-mime-info types and,
// where the type has no default application yet, ours as the default.

#include <string>
#include <vector>

namespace kvx {

// Where the desktop looks for data and configuration files.
struct XdgDirectories {
  std::string dataHome;                 // $XDG_DATA_HOME or ~/.local/share
  std::string configHome;               // $XDG_CONFIG_HOME or ~/.config
  std::vector<std::string> dataDirs;    // $XDG_DATA_DIRS or /usr/local/share:/usr/share
  std::vector<std::string> configDirs;  // $XDG_CONFIG_DIRS or /etc/xdg
  std::vector<std::string> desktops;    // $XDG_CURRENT_DESKTOP, lower case

  // Relative paths in the variables are ignored.
  static XdgDirectories FromEnvironment();
};

// The MIME type of files with this extension ("IMA", "IMG", "KVL", any case);
// empty for any other extension.
std::string MimeTypeForExtension(const std::string& extension);

// The Exec value starting `program` with one file, quoted for desktop entries.
std::string DesktopExecLine(const std::string& program);

// Registers `program` (absolute path of the executable) for one extension.
// An existing default application of the type, ours or another program's, is
// never replaced. True when the type has a default application afterwards;
// false for an unknown extension (nothing written) or a failed write.
bool RegisterExtension(const std::string& extension, const std::string& program,
                       const XdgDirectories& dirs);

}  // namespace kvx
