#pragma once
// The paragraphs of a description: prose to be filled, or lines kept as
// they are (those that start with two spaces, such as examples).

#include <string>
#include <vector>

namespace kvx::options {

struct Paragraph {
  bool verbatim = false;
  std::vector<std::string> lines;  // verbatim lines without their indent; prose as one line
};

std::vector<Paragraph> SplitParagraphs(const std::string& text);

// The words of a text filled into lines of at most `width` characters.
std::vector<std::string> Fill(const std::string& text, std::size_t width);

}  // namespace kvx::options
