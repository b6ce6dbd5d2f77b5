#include "Paragraphs.h"

#include <sstream>

namespace kvx::options {

namespace {

bool IsVerbatim(const std::string& line) { return line.rfind("  ", 0) == 0; }

// Characters, not bytes, so that "5¼" fills like "5x".
std::size_t Width(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::vector<Paragraph> SplitParagraphs(const std::string& text) {
  std::vector<Paragraph> paragraphs;
  bool open = false;  // the last paragraph takes more lines
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(' ') == std::string::npos) {
      open = false;
      continue;
    }
    const bool verbatim = IsVerbatim(line);
    if (!open || paragraphs.back().verbatim != verbatim) paragraphs.push_back({verbatim, {}});
    open = true;
    Paragraph& p = paragraphs.back();
    if (verbatim) p.lines.push_back(line.substr(2));
    else if (p.lines.empty()) p.lines.push_back(line);
    else p.lines.front() += " " + line;
  }
  return paragraphs;
}

std::vector<std::string> Fill(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string word, line;
  while (in >> word) {
    if (!line.empty() && Width(line) + 1 + Width(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace kvx::options
