#pragma once
// Opening image files (.IMA, .IMG) and image list files (.KVL) with this
// program from the desktop. The installed program brings its desktop entry
// and MIME types in its share directory; where the desktop does not look
// there (a prefix outside the XDG data directories, such as /opt/kavornix),
// registration copies them into the user's data directory and makes the
// program the default application of its own types that no other
// application has. The shared raw disk image type is listed, never taken;
// a program that is not installed (one run from a build tree) writes nothing.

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

enum class Registration {
  kUnknownType,   // not IMA, IMG or KVL; nothing written
  kNotInstalled,  // no installed desktop entry beside the program; nothing written
  kInstalled,     // the desktop already sees the installed entry and types; nothing to do
  kListed,        // the user's entry lists the type; another application keeps it, or it is shared
  kDefault,       // the user's entry lists the type and is its default application
  kFailed,        // a file could not be read or written
};

// Registers `program` (absolute path of the executable, as installed: the
// desktop entry is looked for in ../share/applications) for one extension.
Registration RegisterExtension(const std::string& extension, const std::string& program,
                               const XdgDirectories& dirs);

}  // namespace kvx
