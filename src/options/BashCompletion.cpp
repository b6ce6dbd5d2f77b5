#include "Completion.h"

#include <string_view>

namespace kvx::options {

namespace {

std::string Quote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

std::vector<std::string> Spellings(const OptionDef& o) {
  std::vector<std::string> names{o.name};
  if (o.shortName) names.push_back(std::string("-") + o.shortName);
  return names;
}

// Shell lines that complete a value of this kind or from these choices.
std::string Action(ValueKind kind, const std::vector<std::string>& choices) {
  if (!choices.empty()) return "COMPREPLY=($(compgen -W " + Quote(Join(choices)) + " -- \"$cur\"))";
  switch (kind) {
    case ValueKind::kFile: return "_filedir";
    case ValueKind::kDirectory: return "_filedir -d";
    case ValueKind::kDrive:
      return "COMPREPLY=($(compgen -W 'A: B:' -- \"$cur\")); __ltrim_colon_completions \"$cur\"";
    case ValueKind::kText: break;
  }
  return ":";
}

bool Repeats(const ArgumentDef& a) { return a.name.size() > 3 && a.name.ends_with("..."); }

// The completion of one command's words (or of the program's, without commands):
// `key` is "$command" or a constant, `first` the index of its first argument.
struct Target {
  std::string key;
  std::vector<OptionDef> options;
  std::vector<ArgumentDef> arguments;
};

void AppendBody(std::string& out, const std::vector<Target>& targets, const std::string& keyWord,
                int first) {
  const std::string ind = "    ";
  // Options and those that take a value, per target.
  out += ind + "local options= valued=\n";
  out += ind + "case " + keyWord + " in\n";
  for (const Target& t : targets) {
    std::vector<std::string> names, valued;
    for (const OptionDef& o : t.options)
      for (const std::string& n : Spellings(o)) {
        names.push_back(n);
        if (o.TakesValue()) valued.push_back(n);
      }
    out += ind + "    " + Quote(t.key) + ")\n";
    out += ind + "        options=" + Quote(Join(names)) + "\n";
    out += ind + "        valued=" + Quote(" " + Join(valued) + " ") + "\n";
    out += ind + "        ;;\n";
  }
  out += ind + "    *) return ;;\n" + ind + "esac\n\n";

  // The value of the option before the word.
  out += ind + "if [[ $valued == *\" $prev \"* ]]; then\n";
  out += ind + "    case " + keyWord + ":$prev in\n";
  for (const Target& t : targets)
    for (const OptionDef& o : t.options) {
      if (!o.TakesValue()) continue;
      std::string pattern;
      for (const std::string& n : Spellings(o)) pattern += (pattern.empty() ? "" : " | ") + Quote(t.key + ":" + n);
      out += ind + "        " + pattern + ") " + Action(o.kind, o.choices) + " ;;\n";
    }
  out += ind + "    esac\n" + ind + "    return\n" + ind + "fi\n";
  out += ind + "if [[ $cur == -* ]]; then\n";
  out += ind + "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n";
  out += ind + "    return\n" + ind + "fi\n\n";

  // Which argument the word is: options and their values do not count.
  out += ind + "local i n=0\n";
  out += ind + "for ((i = " + std::to_string(first) + "; i < cword; i++)); do\n";
  out += ind + "    if [[ $valued == *\" ${words[i]} \"* ]]; then\n";
  out += ind + "        ((i++))\n";
  out += ind + "    elif [[ ${words[i]} != -* ]]; then\n";
  out += ind + "        ((n++))\n";
  out += ind + "    fi\n";
  out += ind + "done\n";
  out += ind + "case " + keyWord + ":$n in\n";
  for (const Target& t : targets) {
    for (std::size_t i = 0; i < t.arguments.size(); ++i) {
      const ArgumentDef& a = t.arguments[i];
      const bool last = i + 1 == t.arguments.size();
      const std::string position = last && Repeats(a) ? "*" : std::to_string(i);
      out += ind + "    " + Quote(t.key + ":") + position + ") " + Action(a.kind, a.choices) + " ;;\n";
    }
    out += ind + "    " + Quote(t.key + ":") + "*) ;;\n";
  }
  out += ind + "esac\n";
}

std::string FunctionName(const std::string& program) {
  std::string name = "_";
  for (const char c : program) name += c == '-' ? '_' : c;
  return name;
}

}  // namespace

std::string BashCompletion(const ProgramDef& program) {
  const std::vector<OptionDef> every = AllOptions(program.options);
  const std::string function = FunctionName(program.name);
  std::string out = "# bash completion for " + program.name +
                    "; made from the program's option table.\n\n" + function + "()\n{\n" +
                    "    local cur prev words cword\n" + "    _init_completion -n : || return\n\n";
  if (program.commands.empty()) {
    AppendBody(out, {{program.name, every, program.arguments}}, Quote(program.name), 1);
  } else {
    std::vector<std::string> names;
    std::vector<Target> targets;
    for (const CommandDef& c : program.commands) {
      names.push_back(c.name);
      Target t{c.name, AllOptions(c.options), c.arguments};
      t.options.insert(t.options.end(), every.begin(), every.end());
      targets.push_back(std::move(t));
    }
    out += "    local commands=" + Quote(Join(names)) + "\n";
    out += "    if ((cword == 1)); then\n";
    out += "        COMPREPLY=($(compgen -W \"$commands help --help --version\" -- \"$cur\"))\n";
    out += "        return\n    fi\n";
    out += "    local command=${words[1]}\n";
    out += "    if [[ $command == help ]]; then\n";
    out += "        ((cword == 2)) && COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n";
    out += "        return\n    fi\n\n";
    AppendBody(out, targets, "$command", 2);
  }
  out += "} &&\n    complete -F " + function + " " + program.name + "\n";
  return out;
}

}  // namespace kvx::options
