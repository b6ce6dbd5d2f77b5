#pragma once
// One subcommand of the command-line tool.

#include "Arguments.h"
#include "CliUserInterface.h"
#include "OptionTable.h"

#include "shell/Settings.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kvx::cli {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the operation failed
inline constexpr int kExitUsage = 2;   // wrong arguments
// compare, as cmp has them: 1 the disk differs, 2 trouble.
inline constexpr int kExitDifferent = 1;
inline constexpr int kExitTrouble = 2;

struct Context {
  std::ostream& out;
  std::ostream& err;
  CliUserInterface& ui;
  int codePage = 437;   // of names in images
  bool longNames = true;  // new names get long-name entries where they need them
  std::string command;  // the running command's name
  Settings settings;    // the settings file with --set laid over it

  // Prints "kavornix-cli: text" on stderr and returns kExitFailed.
  int Fail(const std::string& text) const;
  // Prints what is wrong in one line and where the command's help is;
  // returns kExitUsage.
  int UsageError(const std::string& text) const;
  // The same; the usage text is no longer printed, the help is named instead.
  int UsageError(const std::string& text, const std::string& usage) const;
};

class Command {
public:
  virtual ~Command() = default;
  // The command's name, arguments, options and help: what the parser, --help,
  // the man page and the shell completion are made from.
  virtual options::CommandDef Definition() const = 0;
  virtual int Run(Context& ctx, const Arguments& args) = 0;

  std::string Name() const { return Definition().name; }
  // The first form of the command, "ls FILE [\\DIR]".
  std::string Usage() const;
};

std::vector<std::unique_ptr<Command>> AllCommands();

}  // namespace kvx::cli
