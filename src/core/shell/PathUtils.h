#pragma once
// Host path helpers. Host paths use '/' as the separator.

#include <string>
#include <string_view>

namespace kvx {

// Position just after the last '/', or 0.
std::size_t FileNamePart(std::string_view path);
// Everything before the file-name part, without its trailing '/' unless that
// leaves the root: "/dir/file" -> "/dir", "/file" -> "/", "file" -> "".
std::string DirectoryPart(std::string_view path);
// dir + '/' + name; no separator added when dir is empty or ends with '/'.
std::string JoinPath(std::string_view dir, std::string_view name);
// True when the file-name part holds a dot.
bool HasExtension(std::string_view path);
// A path longer than maxLength becomes its first character, "...", and its
// last maxLength - 4 characters (exactly maxLength characters).
std::string ShortenPath(std::string_view path, std::size_t maxLength);
// Removes trailing blanks.
std::string TrimRight(std::string_view text);
// Change only A-Z / a-z, byte by byte.
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);
// True when the file can be opened for reading.
bool FileExists(const std::string& path);
// Creates one directory level (a trailing '/' removed first). True when it was
// created; false when it already existed, the path is empty, or creation failed.
bool EnsureDirectory(std::string path);

}  // namespace kvx
