#include "shell/PathUtils.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace kvx {

std::size_t FileNamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string DirectoryPart(std::string_view path) {
  std::string dir(path.substr(0, FileNamePart(path)));
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

bool HasExtension(std::string_view path) {
  return path.find('.', FileNamePart(path)) != std::string_view::npos;
}

std::string ShortenPath(std::string_view path, std::size_t maxLength) {
  if (path.size() <= maxLength) return std::string(path);
  if (maxLength < 5) return std::string(path.substr(path.size() - maxLength));
  std::string shortened(1, path.front());
  shortened += "...";
  shortened += path.substr(path.size() - (maxLength - 4));
  return shortened;
}

std::string TrimRight(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

std::string ToLowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

std::string ToUpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream file(path, std::ios::binary);
  return file.is_open();
}

bool EnsureDirectory(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::create_directory(path, ec) && !ec;
}

}  // namespace kvx
