#include "ManPage.h"

#include "HelpText.h"
#include "Paragraphs.h"

#include <cctype>
#include <sstream>

namespace kvx::options {

namespace {

// Text for roff: backslashes and minus signs escaped, no control line by accident.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

std::string Line(const std::string& escaped) {
  return (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\'') ? "\\&" : "") + escaped + "\n";
}

// A placeholder such as FILE, \DIR or OUT is set in italics, a literal word
// (a command, a value such as on|off or A:|B:) in bold.
bool IsPlaceholder(const std::string& word) {
  bool upper = false;
  for (const char c : word) {
    if (std::isupper(static_cast<unsigned char>(c))) upper = true;
    else if (!std::isdigit(static_cast<unsigned char>(c)) && c != '_' && c != '\\' && c != '.') return false;
  }
  return upper;
}

std::string Word(const std::string& word) {
  std::size_t begin = 0, end = word.size();
  while (begin < end && (word[begin] == '[' || word[begin] == '|')) ++begin;
  while (end > begin && (word[end - 1] == ']' || word[end - 1] == '|')) --end;
  std::string core = word.substr(begin, end - begin), repeat;
  if (core.size() > 3 && core.compare(core.size() - 3, 3, "...") == 0) {
    core.resize(core.size() - 3);
    repeat = "...";
  }
  if (core.empty()) return Escape(word);
  const char* font = IsPlaceholder(core) ? "\\fI" : "\\fB";
  return Escape(word.substr(0, begin)) + font + Escape(core) + "\\fR" + repeat + Escape(word.substr(end));
}

// "ls FILE [\DIR] [OPTIONS]" with each word in its font.
std::string Form(const std::string& form) {
  std::istringstream in(form);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + Word(word);
  return out;
}

void Paragraphs(std::string& out, const std::string& text) {
  for (const Paragraph& p : SplitParagraphs(text)) {
    if (p.verbatim) {
      out += ".PP\n.RS 4\n.nf\n";
      for (const std::string& line : p.lines) out += Line(Escape(line));
      out += ".fi\n.RE\n";
    } else {
      out += ".PP\n" + Line(Escape(p.lines.front()));
    }
  }
}

void Options(std::string& out, const OptionGroup& group) {
  for (const OptionDef& o : group.options) {
    std::string label;
    if (o.shortName) label = "\\fB\\-" + std::string(1, o.shortName) + "\\fR, ";
    label += "\\fB" + Escape(o.name) + "\\fR";
    if (o.TakesValue()) label += " " + Word(o.value);
    out += ".TP\n" + Line(label) + Line(Escape(o.help));
  }
}

void Arguments(std::string& out, const std::vector<ArgumentDef>& arguments) {
  for (const ArgumentDef& a : arguments)
    if (!a.help.empty()) out += ".TP\n" + Line(Word(a.name)) + Line(Escape(a.help));
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string ManPage(const ProgramDef& program) {
  std::string out;
  out += ".\\\" Made from the program's option table; edit the table, not this page.\n";
  out += ".TH " + Escape(Upper(program.name)) + " 1 \"\" \"Kavornix " + program.version + "\" \"User Commands\"\n";
  out += ".SH NAME\n" + Escape(program.name) + " \\- " + Escape(program.summary) + "\n";
  out += ".SH SYNOPSIS\n.nf\n";
  for (const std::string& form : program.synopsis) out += Line("\\fB" + Escape(program.name) + "\\fR " + Form(form));
  out += ".fi\n";
  out += ".SH DESCRIPTION\n";
  Paragraphs(out, program.description);
  Arguments(out, program.arguments);
  if (!program.commands.empty()) {
    out += ".SH COMMANDS\n";
    for (const CommandDef& c : program.commands) {
      out += ".SS " + Escape(c.name) + "\n.nf\n";
      for (const std::string& form : CommandForms(program, c))
        out += Line("\\fB" + Escape(program.name) + "\\fR " + Form(form));
      out += ".fi\n";
      Paragraphs(out, c.description.empty() ? c.summary : c.description);
      Arguments(out, c.arguments);
      for (const OptionGroup& group : c.options) {
        if (group.options.empty()) continue;
        out += ".PP\n" + Line("\\fI" + Escape(group.title) + ":\\fR");
        Options(out, group);
      }
    }
  }
  for (const OptionGroup& group : program.options) {
    out += ".SH \"" + Escape(Upper(group.title)) + "\"\n";
    Options(out, group);
  }
  for (const Section& s : program.sections) {
    out += ".SH \"" + Escape(Upper(s.title)) + "\"\n";
    Paragraphs(out, s.text);
  }
  if (!program.seeAlso.empty()) {
    out += ".SH \"SEE ALSO\"\n";
    std::string line;
    for (const std::string& ref : program.seeAlso) {
      const auto open = ref.find('(');
      line += (line.empty() ? "" : ",\n") + std::string("\\fB") + Escape(ref.substr(0, open)) + "\\fR" +
              (open == std::string::npos ? "" : ref.substr(open));
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace kvx::options
