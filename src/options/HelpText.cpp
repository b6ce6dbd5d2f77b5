#include "HelpText.h"

#include "Paragraphs.h"

#include <algorithm>

namespace kvx::options {

namespace {

constexpr std::size_t kWidth = 79;
constexpr std::size_t kMaxLabel = 26;  // longer labels put their help on the next line

void AppendParagraphs(std::string& out, const std::string& text, std::size_t indent) {
  const std::string pad(indent, ' ');
  bool first = true;
  for (const Paragraph& p : SplitParagraphs(text)) {
    if (!first) out += "\n";
    first = false;
    if (p.verbatim) {
      for (const std::string& line : p.lines) out += pad + "  " + line + "\n";
    } else {
      for (const std::string& line : Fill(p.lines.front(), kWidth - indent)) out += pad + line + "\n";
    }
  }
}

// Two columns: names, then help filled beside them.
struct Row {
  std::string label;
  std::string help;
};

void AppendRows(std::string& out, const std::string& title, const std::vector<Row>& rows) {
  if (rows.empty()) return;
  out += "\n" + title + ":\n";
  std::size_t labelWidth = 0;
  for (const Row& r : rows)
    if (r.label.size() <= kMaxLabel) labelWidth = std::max(labelWidth, r.label.size());
  const std::size_t column = 2 + labelWidth + 2;
  for (const Row& r : rows) {
    std::string line = "  " + r.label;
    const std::vector<std::string> help = Fill(r.help, kWidth - column);
    if (line.size() + 2 > column && !help.empty()) {
      out += line + "\n";
      line.clear();
    }
    for (const std::string& h : help) {
      line.resize(column, ' ');
      out += line + h + "\n";
      line.clear();
    }
    if (!line.empty()) out += line + "\n";
  }
}

void AppendOptionGroups(std::string& out, const std::vector<OptionGroup>& groups, bool shortColumn) {
  for (const OptionGroup& group : groups) {
    std::vector<Row> rows;
    for (const OptionDef& o : group.options)
      rows.push_back({(shortColumn && !o.shortName ? "    " : "") + OptionLabel(o), o.help});
    AppendRows(out, group.title, rows);
  }
}

bool AnyShortName(const std::vector<std::vector<OptionGroup>>& lists) {
  for (const auto& groups : lists)
    for (const OptionDef& o : AllOptions(groups))
      if (o.shortName) return true;
  return false;
}

void AppendArguments(std::string& out, const std::vector<ArgumentDef>& arguments) {
  std::vector<Row> rows;
  for (const ArgumentDef& a : arguments)
    if (!a.help.empty()) rows.push_back({a.name, a.help});
  AppendRows(out, "Arguments", rows);
}

void AppendUsage(std::string& out, const std::string& program, const std::vector<std::string>& forms) {
  for (std::size_t i = 0; i < forms.size(); ++i)
    out += (i == 0 ? "usage: " : "       ") + program + (forms[i].empty() ? "" : " " + forms[i]) + "\n";
}

}  // namespace

std::string OptionLabel(const OptionDef& option) {
  std::string label;
  if (option.shortName) label = std::string("-") + option.shortName + ", ";
  label += option.name;
  if (option.TakesValue()) label += " " + option.value;
  return label;
}

std::vector<std::string> CommandForms(const ProgramDef& program, const CommandDef& command) {
  const bool hasOptions = !AllOptions(command.options).empty() || !AllOptions(program.options).empty();
  std::vector<std::string> forms;
  for (const std::string& form : command.synopsis) {
    std::string line = command.name;
    if (!form.empty()) line += " " + form;
    if (hasOptions) line += " [OPTIONS]";
    forms.push_back(line);
  }
  if (forms.empty()) forms.push_back(command.name + (hasOptions ? " [OPTIONS]" : ""));
  return forms;
}

std::string ProgramHelp(const ProgramDef& program) {
  std::string out;
  AppendUsage(out, program.name, program.synopsis);
  out += "\n";
  AppendParagraphs(out, program.description, 0);
  AppendArguments(out, program.arguments);
  if (!program.commands.empty()) {
    std::vector<Row> rows;
    for (const CommandDef& c : program.commands) rows.push_back({c.name, c.summary});
    AppendRows(out, "Commands", rows);
  }
  AppendOptionGroups(out, program.options, AnyShortName({program.options}));
  for (const Section& s : program.sections) {
    if (!s.inHelp) continue;
    out += "\n" + s.title + ":\n";
    AppendParagraphs(out, s.text, 2);
  }
  return out;
}

std::string CommandHelp(const ProgramDef& program, const CommandDef& command) {
  std::string out;
  AppendUsage(out, program.name, CommandForms(program, command));
  out += "\n";
  AppendParagraphs(out, command.description.empty() ? command.summary : command.description, 0);
  AppendArguments(out, command.arguments);
  const bool shortColumn = AnyShortName({command.options, program.options});
  AppendOptionGroups(out, command.options, shortColumn);
  AppendOptionGroups(out, program.options, shortColumn);
  return out;
}

}  // namespace kvx::options
