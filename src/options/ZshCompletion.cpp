#include "Completion.h"

#include <string_view>

namespace kvx::options {

namespace {

// Single quotes for the shell.
std::string Quote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Text inside an _arguments entry, where \ : [ ] have meanings.
std::string DefText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == ':' || c == '[' || c == ']') out += '\\';
    out += c;
  }
  return out;
}

// The first clause of a help text, short enough for a completion menu.
std::string Brief(const std::string& help) {
  std::size_t end = help.size();
  for (const char* stop : {"; ", ": ", " (", ". "})
    if (const auto at = help.find(stop); at != std::string::npos && at < end) end = at;
  return help.substr(0, end);
}

std::string Action(ValueKind kind, const std::vector<std::string>& choices) {
  if (!choices.empty()) {
    std::string list;
    for (const std::string& c : choices) list += (list.empty() ? "" : " ") + DefText(c);
    return "(" + list + ")";
  }
  switch (kind) {
    case ValueKind::kFile: return "_files";
    case ValueKind::kDirectory: return "_files -/";
    case ValueKind::kDrive: return "(A\\: B\\:)";
    case ValueKind::kText: break;
  }
  return " ";
}

// One option as _arguments takes it, as words of the shell.
std::string OptionDefWords(const OptionDef& o) {
  const std::string description = "[" + DefText(Brief(o.help)) + "]";
  const std::string value =
      o.TakesValue() ? ":" + DefText(o.value) + ":" + Action(o.kind, o.choices) : std::string();
  if (!o.shortName) return Quote(o.name + (o.TakesValue() ? "=" : "") + description + value);
  const std::string shortName = std::string("-") + o.shortName;
  const std::string exclusive = "(" + shortName + " " + o.name + ")";
  return Quote(exclusive) + "{" + shortName + (o.TakesValue() ? "+" : "") + "," + o.name +
         (o.TakesValue() ? "=" : "") + "}" + Quote(description + value);
}

std::vector<std::string> ArgumentWords(const std::vector<ArgumentDef>& arguments) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const ArgumentDef& a = arguments[i];
    const bool repeats = i + 1 == arguments.size() && a.name.ends_with("...");
    const std::string position = repeats ? "*" : std::to_string(i + 1);
    words.push_back(Quote(position + ":" + DefText(a.name) + ":" + Action(a.kind, a.choices)));
  }
  return words;
}

void AppendArguments(std::string& out, const std::vector<std::string>& words, const std::string& indent) {
  out += indent + "_arguments -s -S";
  for (const std::string& w : words) out += " \\\n" + indent + "    " + w;
  out += " && ret=0\n";
}

}  // namespace

std::string ZshCompletion(const ProgramDef& program) {
  const std::string function = "_" + program.name;
  std::string out = "#compdef " + program.name + "\n# zsh completion for " + program.name +
                    "; made from the program's option table.\n\n" + function + "() {\n" +
                    "  local curcontext=$curcontext state line ret=1\n";
  std::vector<std::string> every;
  for (const OptionDef& o : AllOptions(program.options)) every.push_back(OptionDefWords(o));

  if (program.commands.empty()) {
    std::vector<std::string> words = every;
    for (const std::string& w : ArgumentWords(program.arguments)) words.push_back(w);
    AppendArguments(out, words, "  ");
  } else {
    out += "  local -a commands every\n  commands=(\n";
    for (const CommandDef& c : program.commands) out += "    " + Quote(DefText(c.name) + ":" + c.summary) + "\n";
    out += "  )\n  every=(\n";
    for (const std::string& w : every) out += "    " + w + "\n";
    out += "  )\n";
    out += "  _arguments -C \\\n"
           "    '(- *)--version[show the version]' \\\n"
           "    '(- *)'{-h,--help}'[show the help]' \\\n"
           "    '1:command:->command' \\\n"
           "    '*:: :->argument' && ret=0\n";
    out += "  case $state in\n";
    out += "    command)\n";
    out += "      _describe -t commands command commands && ret=0\n";
    out += "      compadd help && ret=0\n";
    out += "      ;;\n";
    out += "    argument)\n";
    out += "      curcontext=${curcontext%:*:*}:" + program.name + "-$words[1]:\n";
    out += "      case $words[1] in\n";
    out += "        help)\n";
    out += "          _describe -t commands command commands && ret=0\n";
    out += "          ;;\n";
    for (const CommandDef& c : program.commands) {
      out += "        " + Quote(c.name) + ")\n";
      std::vector<std::string> words{"$every"};
      for (const OptionDef& o : AllOptions(c.options)) words.push_back(OptionDefWords(o));
      for (const std::string& w : ArgumentWords(c.arguments)) words.push_back(w);
      AppendArguments(out, words, "          ");
      out += "          ;;\n";
    }
    out += "      esac\n";
    out += "      ;;\n";
    out += "  esac\n";
  }
  out += "  return ret\n}\n\n" + function + " \"$@\"\n";
  return out;
}

}  // namespace kvx::options
