#include "CliSupport.h"

#include <cctype>
#include <filesystem>
#include <regex>
#include <sstream>

namespace kvx::test {

CommandResult CliSandbox::Run(const std::string& args) const {
  return RunCommand("KAVORNIX_SETTINGS=" + Q("k.ini") + " XDG_DATA_HOME=" + Q("data") + " " +
                    ShellQuote(KAVORNIX_CLI) + " " + args);
}

std::string CliSandbox::Q(const std::string& name) const { return ShellQuote(dir / name); }

void CliSandbox::Put(const std::string& name, const std::string& text) const {
  std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
  WriteFileBytes(dir / name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

namespace {
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}
std::string Entry(const std::string& dir, const std::string& name, const std::string& size, int y, int mo, int d,
                  int h, int mi) {
  char when[32];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", y, mo, d, h, mi);
  return Upper(dir) + "|" + Upper(name) + "|" + size + "|" + when;
}
}  // namespace

Listing ParseMdir(const std::string& text) {
  Listing out;
  std::istringstream in(text);
  std::string line, dir;
  const std::regex entry(R"(^(.{8}) (.{3})\s+(<DIR>|\d+)\s+(\d{4})-(\d\d)-(\d\d)\s+(\d{1,2}):(\d\d))");
  std::smatch m;
  while (std::getline(in, line)) {
    if (line.rfind("Directory for ::", 0) == 0) {
      dir = line.substr(16);  // "/GAMES"
      if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      continue;
    }
    if (!std::regex_search(line, m, entry)) continue;
    std::string name = Trim(m[1]), ext = Trim(m[2]);
    if (name == "." || name == "..") continue;
    if (!ext.empty()) name += "." + ext;
    out.insert(Entry(dir, name, m[3], std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7]),
                     std::stoi(m[8])));
  }
  return out;
}

Listing ParseLs(const std::string& text) {
  Listing out;
  std::istringstream in(text);
  std::string line, dir;
  // The attributes follow the date, then the long name when there is one.
  const std::regex entry(R"(^(\S+)\s+(<DIR>|\d+)\s+(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):\d\d  [R-][H-][S-][A-](  .*)?$)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (line.rfind(" Directory of ", 0) == 0) {
      dir = line.substr(14);
      for (char& c : dir)
        if (c == '\\') c = '/';
      continue;
    }
    if (!std::regex_search(line, m, entry) || m[1] == "..") continue;
    out.insert(Entry(dir, m[1], m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]),
                     std::stoi(m[7])));
  }
  return out;
}

}  // namespace kvx::test
