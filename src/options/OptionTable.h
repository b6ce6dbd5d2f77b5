#pragma once
// The tables that describe a program's command line: its commands, their
// arguments and options. Parsing, --help, the man page and the shell
// completion are all made from them, so they cannot tell different stories.

#include <string>
#include <vector>

namespace kvx::options {

// What a shell can offer to complete a value.
enum class ValueKind {
  kText,       // nothing to offer
  kFile,       // a host file
  kDirectory,  // a host directory
  kDrive,      // a floppy drive letter, A: or B:
};

struct OptionDef {
  std::string name;                  // the long form, "--output"
  char shortName = 0;                // 'o' for -o; 0 for none
  std::string value;                 // the value's name in help, "OUT"; empty for a switch
  std::string help;                  // what it does, in sentences without a final stop
  std::vector<std::string> choices;  // the values it takes, when they are a fixed set
  ValueKind kind = ValueKind::kText;
  std::vector<std::string> aliases;  // older spellings still accepted, not shown

  bool TakesValue() const { return !value.empty(); }
};

struct OptionGroup {
  std::string title;  // "Options", "Saving the image", ...
  std::vector<OptionDef> options;
};

// One positional argument as the synopsis names it.
struct ArgumentDef {
  std::string name;  // "FILE"; a trailing "..." means it repeats
  std::string help;  // empty when the description says enough
  std::vector<std::string> choices;
  ValueKind kind = ValueKind::kText;
};

struct CommandDef {
  std::string name;
  std::string summary;                  // one line for the list of commands
  std::vector<std::string> synopsis;    // forms of what follows the name, "FILE [\\DIR]"
  std::vector<ArgumentDef> arguments;  // in order; completion goes by position
  std::string description;              // paragraphs apart by blank lines; lines
                                        // that start with two spaces are kept as they are
  std::vector<OptionGroup> options;
};

// A further section: EXIT STATUS, FILES, EXAMPLES, ...
struct Section {
  std::string title;
  std::string text;     // as CommandDef::description
  bool inHelp = false;  // also at the end of --help, not only in the man page
};

struct ProgramDef {
  std::string name;     // "kavornix-cli"
  std::string summary;  // the man page's NAME line
  std::string version;
  std::vector<std::string> synopsis;  // forms of what follows the program's name
  std::string description;
  std::vector<ArgumentDef> arguments;  // of a program without commands
  std::vector<OptionGroup> options;     // the program's own, or those of every command
  std::vector<CommandDef> commands;    // empty for a program without commands
  std::vector<Section> sections;
  std::vector<std::string> seeAlso;  // "mtools(1)"
};

// Every option of the groups, in order.
std::vector<OptionDef> AllOptions(const std::vector<OptionGroup>& groups);

}  // namespace kvx::options
