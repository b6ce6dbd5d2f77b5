#pragma once
// One subcommand of the command-line tool.

#include "Arguments.h"
#include "CliUserInterface.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kvx::cli {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the operation failed
inline constexpr int kExitUsage = 2;   // wrong arguments

struct Context {
  std::ostream& out;
  std::ostream& err;
  CliUserInterface& ui;
  int codePage = 437;  // of names in images

  // Prints "kavornix-cli: text" on stderr and returns kExitFailed.
  int Fail(const std::string& text) const;
  int UsageError(const std::string& text, const std::string& usage) const;
};

class Command {
public:
  virtual ~Command() = default;
  virtual const char* Name() const = 0;
  virtual const char* Summary() const = 0;
  virtual std::string Usage() const = 0;
  virtual std::vector<OptionSpec> Options() const = 0;
  virtual int Run(Context& ctx, const Arguments& args) = 0;
};

std::vector<std::unique_ptr<Command>> AllCommands();

}  // namespace kvx::cli
