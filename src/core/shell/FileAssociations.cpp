#include "shell/FileAssociations.h"

#include "shell/AtomicFile.h"
#include "shell/PathUtils.h"
#include "shell/XdgPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace kvx {

namespace {

// Names of the installed files, under share/applications, share/mime/packages
// and share/icons.
constexpr const char* kDesktopId = "kavornix.desktop";
constexpr const char* kPackageName = "kavornix.xml";
constexpr const char* kIconPath = "icons/hicolor/scalable/apps/kavornix.svg";

struct TypeInfo {
  const char* extension;
  const char* mimeType;
  bool shared;  // the system's type, which other programs open too: listed, never taken
};

constexpr TypeInfo kTypes[] = {
    {"IMA", "application/x-kavornix-floppy-image", false},
    {"IMG", "application/x-raw-disk-image", true},
    {"KVL", "application/x-kavornix-list", false},
};

const TypeInfo* FindType(const std::string& extension) {
  const std::string upper = ToUpperAscii(extension);
  for (const TypeInfo& type : kTypes)
    if (upper == type.extension) return &type;
  return nullptr;
}

// ---- environment ----------------------------------------------------------

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::vector<std::string> AbsoluteDirectories(const char* variable, const char* fallback) {
  std::vector<std::string> dirs;
  for (std::string& dir : Split(EnvironmentValue(variable), ':'))
    if (!dir.empty() && dir.front() == '/') dirs.push_back(std::move(dir));
  return dirs.empty() ? Split(fallback, ':') : dirs;
}

// ---- files ----------------------------------------------------------------

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadTextFile(const std::string& path, std::string& text) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadResult::kRead;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(DirectoryPart(path), error);
  AtomicFile file;
  return file.Open(path) && file.Write(text.data(), text.size()) && file.Commit();
}

// Starts a program with its output thrown away and waits for it.
void RunQuietly(const char* program, const std::string& argument) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string name = program;
  std::string arg = argument;
  char* argv[] = {name.data(), arg.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, program, &actions, nullptr, argv, environ) == 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

// ---- key files (desktop entries, mimeapps.list) ---------------------------

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

bool IsGroupHeader(std::string_view line) {
  line = Trim(line);
  return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

bool IsGroup(std::string_view line, std::string_view name) {
  line = Trim(line);
  return IsGroupHeader(line) && line.substr(1, line.size() - 2) == name;
}

// The key and value of a "key=value" line.
bool ParseEntry(std::string_view line, std::string& key, std::string& value) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == '#' || IsGroupHeader(trimmed)) return false;
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return false;
  key = Trim(trimmed.substr(0, equals));
  value = Trim(trimmed.substr(equals + 1));
  return true;
}

// Lines [begin, end) of the first group with this name; begin is the header.
bool FindGroup(const std::vector<std::string>& lines, std::string_view name, std::size_t& begin,
               std::size_t& end) {
  for (begin = 0; begin < lines.size() && !IsGroup(lines[begin], name); ++begin) {
  }
  if (begin == lines.size()) return false;
  for (end = begin + 1; end < lines.size() && !IsGroupHeader(lines[end]); ++end) {
  }
  return true;
}

// Index of the first line setting `key` in [begin, end), or end.
std::size_t FindKey(const std::vector<std::string>& lines, std::size_t begin, std::size_t end,
                    std::string_view key, std::string& value) {
  std::string k;
  for (std::size_t i = begin; i < end; ++i)
    if (ParseEntry(lines[i], k, value) && k == key) return i;
  return end;
}

// Adds a line at the end of a group, before blank lines that separate it
// from the next; the group is appended when missing.
void AddToGroup(std::vector<std::string>& lines, std::string_view group, const std::string& line) {
  std::size_t begin, end;
  if (FindGroup(lines, group, begin, end)) {
    while (end > begin + 1 && Trim(lines[end - 1]).empty()) --end;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), line);
    return;
  }
  if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
  lines.emplace_back("[" + std::string(group) + "]");
  lines.push_back(line);
}

bool ListContains(const std::string& list, std::string_view item) {
  for (const std::string& element : Split(list, ';'))
    if (Trim(element) == item) return true;
  return false;
}

bool ListEmpty(const std::string& list) {
  for (const std::string& element : Split(list, ';'))
    if (!Trim(element).empty()) return false;
  return true;
}

std::string AppendToList(std::string list, std::string_view item) {
  if (!list.empty() && list.back() != ';') list += ';';
  return list + std::string(item) + ';';
}

// ---- the installed files ---------------------------------------------------

std::string Canonical(const std::string& path) {
  std::error_code error;
  std::string text = std::filesystem::weakly_canonical(path, error).string();
  if (error) text = path;
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The share directory of an installed program (PREFIX/bin/kavornix ->
// PREFIX/share), or "" when no desktop entry is installed there.
std::string InstalledShare(const std::string& program) {
  const std::string share = JoinPath(DirectoryPart(DirectoryPart(Canonical(program))), "share");
  std::error_code error;
  const bool installed =
      std::filesystem::is_regular_file(JoinPath(JoinPath(share, "applications"), kDesktopId), error);
  return installed ? share : "";
}

// Whether the desktop reads that share directory itself.
bool DesktopSees(const std::string& share, const XdgDirectories& dirs) {
  if (Canonical(dirs.dataHome) == share) return true;
  for (const std::string& dir : dirs.dataDirs)
    if (Canonical(dir) == share) return true;
  return false;
}

// The installed MIME types, copied where the user's MIME database is built.
bool CopyMimePackage(const std::string& share, const XdgDirectories& dirs) {
  std::string text, old;
  const ReadResult read = ReadTextFile(JoinPath(JoinPath(share, "mime/packages"), kPackageName), text);
  if (read != ReadResult::kRead) return read == ReadResult::kMissing;
  const std::string mimeDir = JoinPath(dirs.dataHome, "mime");
  const std::string path = JoinPath(JoinPath(mimeDir, "packages"), kPackageName);
  const ReadResult current = ReadTextFile(path, old);
  if (current == ReadResult::kFailed) return false;
  if (current == ReadResult::kRead && old == text) return true;
  if (!WriteTextFile(path, text)) return false;
  RunQuietly("update-mime-database", mimeDir);
  return true;
}

// The installed desktop entry, starting this program by its path and with
// its icon by path: neither is where the desktop looks.
std::string UserDesktopEntry(const std::string& installed, const std::string& share, const std::string& program) {
  std::vector<std::string> lines = SplitLines(installed);
  std::size_t begin, end;
  if (!FindGroup(lines, "Desktop Entry", begin, end)) return installed;
  const std::string icon = JoinPath(share, kIconPath);
  std::error_code error;
  const bool haveIcon = std::filesystem::is_regular_file(icon, error);
  std::string key, value;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (!ParseEntry(lines[i], key, value)) continue;
    if (key == "Exec") lines[i] = "Exec=" + DesktopExecLine(program);
    else if (key == "Icon" && haveIcon) lines[i] = "Icon=" + icon;
  }
  return JoinLines(lines);
}

// Writes the user's desktop entry from the installed one, or adds the type
// to the user's entry already there.
bool UpdateDesktopEntry(const std::string& share, const std::string& mimeType, const std::string& program,
                        const XdgDirectories& dirs) {
  const std::string path = JoinPath(JoinPath(dirs.dataHome, "applications"), kDesktopId);
  std::string old;
  const ReadResult read = ReadTextFile(path, old);
  if (read == ReadResult::kFailed) return false;
  std::vector<std::string> lines = SplitLines(old);
  std::size_t begin, end;
  if (read == ReadResult::kMissing || !FindGroup(lines, "Desktop Entry", begin, end)) {
    std::string installed;
    if (ReadTextFile(JoinPath(JoinPath(share, "applications"), kDesktopId), installed) != ReadResult::kRead)
      return false;
    old = UserDesktopEntry(installed, share, program);
    lines = SplitLines(old);
    if (!FindGroup(lines, "Desktop Entry", begin, end)) return false;
  }
  std::string value;
  const std::size_t at = FindKey(lines, begin + 1, end, "MimeType", value);
  if (at == end) AddToGroup(lines, "Desktop Entry", "MimeType=" + mimeType + ";");
  else if (!ListContains(value, mimeType)) lines[at] = "MimeType=" + AppendToList(value, mimeType);
  const std::string text = JoinLines(lines);
  if (read == ReadResult::kRead && text == old) return true;
  if (!WriteTextFile(path, text)) return false;
  // GLib finds the applications of a type through this directory's cache.
  RunQuietly("update-desktop-database", DirectoryPart(path));
  return true;
}

// ---- other applications -----------------------------------------------------

// Whether an installed desktop entry other than ours lists the type. The
// first entry of an ID in the search order hides the later ones.
bool OtherApplicationLists(const std::string& mimeType, const XdgDirectories& dirs) {
  std::vector<std::string> dataDirs = {dirs.dataHome};
  dataDirs.insert(dataDirs.end(), dirs.dataDirs.begin(), dirs.dataDirs.end());
  std::vector<std::string> seen = {kDesktopId};
  std::string text;
  for (const std::string& dataDir : dataDirs) {
    const std::filesystem::path applications = JoinPath(dataDir, "applications");
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(applications, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().extension() != ".desktop" || !it->is_regular_file(error)) continue;
      std::string id = it->path().lexically_relative(applications).string();  // sub/app.desktop -> sub-app.desktop
      for (char& c : id)
        if (c == '/') c = '-';
      if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
      seen.push_back(id);
      if (ReadTextFile(it->path().string(), text) != ReadResult::kRead) continue;
      const std::vector<std::string> lines = SplitLines(text);
      std::size_t begin, end;
      if (!FindGroup(lines, "Desktop Entry", begin, end)) continue;
      std::string value;
      if (FindKey(lines, begin + 1, end, "Hidden", value) != end && value == "true") continue;
      if (FindKey(lines, begin + 1, end, "MimeType", value) != end && ListContains(value, mimeType)) return true;
    }
  }
  return false;
}

// ---- default application ------------------------------------------------------

std::vector<std::string> MimeAppsLists(const XdgDirectories& dirs) {
  std::vector<std::string> paths;
  std::vector<std::string> configDirs = {dirs.configHome};
  configDirs.insert(configDirs.end(), dirs.configDirs.begin(), dirs.configDirs.end());
  for (const std::string& dir : configDirs) {
    for (const std::string& desktop : dirs.desktops)
      if (!desktop.empty()) paths.push_back(JoinPath(dir, desktop + "-mimeapps.list"));
    paths.push_back(JoinPath(dir, "mimeapps.list"));
  }
  paths.push_back(JoinPath(JoinPath(dirs.dataHome, "applications"), "mimeapps.list"));
  for (const std::string& dir : dirs.dataDirs)
    paths.push_back(JoinPath(JoinPath(dir, "applications"), "mimeapps.list"));
  return paths;
}

bool HasDefaultApplication(const std::string& mimeType, const XdgDirectories& dirs) {
  std::string text, key, value;
  for (const std::string& path : MimeAppsLists(dirs)) {
    if (ReadTextFile(path, text) != ReadResult::kRead) continue;
    bool inDefaults = false;
    for (const std::string& line : SplitLines(text)) {
      if (IsGroupHeader(line))
        inDefaults = IsGroup(line, "Default Applications");
      else if (inDefaults && ParseEntry(line, key, value) && ToLowerAscii(key) == mimeType &&
               !ListEmpty(value))
        return true;
    }
  }
  return false;
}

// Index of the entry for `key` in the first group `group`, or lines.size().
std::size_t FindEntry(const std::vector<std::string>& lines, std::string_view group, std::string_view key,
                      std::string& value) {
  std::size_t begin, end;
  if (!FindGroup(lines, group, begin, end)) return lines.size();
  const std::size_t at = FindKey(lines, begin + 1, end, key, value);
  return at == end ? lines.size() : at;
}

bool MakeDefaultApplication(const std::string& mimeType, const XdgDirectories& dirs) {
  const std::string path = JoinPath(dirs.configHome, "mimeapps.list");
  std::string old;
  if (ReadTextFile(path, old) == ReadResult::kFailed) return false;
  std::vector<std::string> lines = SplitLines(old);
  const std::string entry = mimeType + "=" + kDesktopId + ";";
  std::string value;
  // An entry naming no application is replaced rather than repeated.
  std::size_t at = FindEntry(lines, "Default Applications", mimeType, value);
  if (at < lines.size()) lines[at] = entry;
  else AddToGroup(lines, "Default Applications", entry);
  at = FindEntry(lines, "Added Associations", mimeType, value);
  if (at == lines.size()) AddToGroup(lines, "Added Associations", entry);
  else if (!ListContains(value, kDesktopId)) lines[at] = mimeType + "=" + AppendToList(value, kDesktopId);
  return WriteTextFile(path, JoinLines(lines));
}

}  // namespace

XdgDirectories XdgDirectories::FromEnvironment() {
  XdgDirectories dirs;
  dirs.dataHome = XdgDataHome();
  dirs.configHome = XdgConfigHome();
  dirs.dataDirs = AbsoluteDirectories("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  dirs.configDirs = AbsoluteDirectories("XDG_CONFIG_DIRS", "/etc/xdg");
  for (const std::string& desktop : Split(EnvironmentValue("XDG_CURRENT_DESKTOP"), ':'))
    if (!desktop.empty()) dirs.desktops.push_back(ToLowerAscii(desktop));
  return dirs;
}

std::string MimeTypeForExtension(const std::string& extension) {
  const TypeInfo* type = FindType(extension);
  return type ? type->mimeType : "";
}

std::string DesktopExecLine(const std::string& program) {
  // Quoted argument first, then the escapes of string values.
  std::string quoted = "\"";
  for (const char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string exec;
  for (const char c : quoted) {
    switch (c) {
      case '\\': exec += "\\\\"; break;
      case '\n': exec += "\\n"; break;
      case '\t': exec += "\\t"; break;
      case '\r': exec += "\\r"; break;
      case '%': exec += "%%"; break;
      default: exec += c;
    }
  }
  return exec + " %f";
}

Registration RegisterExtension(const std::string& extension, const std::string& program,
                               const XdgDirectories& dirs) {
  const TypeInfo* type = FindType(extension);
  if (!type) return Registration::kUnknownType;
  if (program.empty() || program.front() != '/') return Registration::kNotInstalled;
  const std::string share = InstalledShare(program);
  if (share.empty()) return Registration::kNotInstalled;
  if (DesktopSees(share, dirs)) return Registration::kInstalled;
  if (dirs.dataHome.empty() || dirs.configHome.empty()) return Registration::kFailed;

  const std::string mimeType = type->mimeType;
  if (!CopyMimePackage(share, dirs) || !UpdateDesktopEntry(share, mimeType, program, dirs))
    return Registration::kFailed;
  if (type->shared || HasDefaultApplication(mimeType, dirs) || OtherApplicationLists(mimeType, dirs))
    return Registration::kListed;
  return MakeDefaultApplication(mimeType, dirs) ? Registration::kDefault : Registration::kFailed;
}

}  // namespace kvx
