#include "Cli.h"

#include "CliProgram.h"
#include "CommandSettings.h"
#include "Command.h"
#include "CommandList.h"
#include "HelpText.h"

#include "shell/CodePage.h"

#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string_view>
#include <unistd.h>

namespace kvx::cli {

namespace {

// A command's name and its maker: only the command that runs is made.
struct CommandMaker {
  std::string_view name;
  std::unique_ptr<Command> (*make)();
};

// In the order the help lists them.
constexpr CommandMaker kCommands[] = {
    {"new",         MakeNewCommand},
    {"ls",          MakeListCommand},
    {"info",        MakeInfoCommand},
    {"cat",         MakeCatCommand},
    {"attrib",      MakeAttribCommand},
    {"check",       MakeCheckCommand},
    {"copy",        MakeCopyCommand},
    {"extract",     MakeExtractCommand},
    {"inject",      MakeInjectCommand},
    {"rm",          MakeRemoveCommand},
    {"ren",         MakeRenameCommand},
    {"mv",          MakeMoveCommand},
    {"mkdir",       MakeMakeDirCommand},
    {"label",       MakeLabelCommand},
    {"defrag",      MakeDefragCommand},
    {"convert",     MakeConvertCommand},
    {"drives",      MakeDrivesCommand},
    {"read-disk",   MakeReadDiskCommand},
    {"write-disk",  MakeWriteDiskCommand},
    {"format",      MakeFormatDiskCommand},
    {"compare",     MakeCompareCommand},
    {"sim",         MakeSimCommand},
    {"batch",       MakeBatchCommand},
};

}  // namespace

std::vector<std::unique_ptr<Command>> AllCommands() {
  std::vector<std::unique_ptr<Command>> all;
  for (const CommandMaker& c : kCommands) all.push_back(c.make());
  return all;
}

int Context::Fail(const std::string& text) const {
  err << "kavornix-cli: " << text << "\n";
  return kExitFailed;
}

int Context::UsageError(const std::string& text) const {
  err << "kavornix-cli: " << text << "\n"
      << "see 'kavornix-cli " << (command.empty() ? "--help" : "help " + command) << "'\n";
  return kExitUsage;
}

int Context::UsageError(const std::string& text, const std::string&) const { return UsageError(text); }

std::string Command::Usage() const {
  const options::CommandDef def = Definition();
  return def.name + (def.synopsis.empty() ? "" : " " + def.synopsis.front());
}

namespace {

std::unique_ptr<Command> MakeCommand(std::string_view name) {
  for (const CommandMaker& c : kCommands)
    if (c.name == name) return c.make();
  return nullptr;
}

// ask|yes|no (and all where allowed) -> the answer; "ask" leaves it unset.
bool ParseAnswer(const std::string& option, const std::string& text, bool allowAll, std::optional<Answer>& out,
                 std::string& error) {
  if (text == "yes") out = Answer::Yes;
  else if (text == "no") out = Answer::No;
  else if (text == "all" && allowAll) out = Answer::All;
  else if (text != "ask") {
    error = option + " takes ask, yes" + (allowAll ? ", no or all" : " or no");
    return false;
  }
  return true;
}

// The answer options of every command, onto the terminal's interface.
bool ApplyAnswers(const Arguments& args, CliUserInterface& ui, std::string& error) {
  if (args.Has("--yes")) ui.presetAnswer = Answer::Yes;
  if (args.Has("--no")) ui.presetAnswer = Answer::No;
  if (args.Has("--all")) ui.presetAnswer = Answer::All;
  if (args.Has("--force")) ui.replaceHostFile = Answer::Yes;
  if (auto v = args.Value("--replace"); v && !ParseAnswer("--replace", *v, true, ui.replaceInImage, error))
    return false;
  if (auto v = args.Value("--overwrite"); v && !ParseAnswer("--overwrite", *v, false, ui.replaceHostFile, error))
    return false;
  if (auto v = args.Value("--write-over"); v && !ParseAnswer("--write-over", *v, false, ui.writeOverDisk, error))
    return false;
  if (auto v = args.Value("--insert")) {
    if (*v == "ready" || *v == "ok") ui.insertFloppy = Answer::Ok;
    else if (*v == "cancel") ui.insertFloppy = Answer::Cancel;
    else if (*v != "ask") {
      error = "--insert takes ask, ready or cancel";
      return false;
    }
  }
  if (auto v = args.Value("--disk-error")) {
    DiskErrorPolicy policy;
    if (*v == "abort") policy.answer = Answer::Abort;
    else if (*v == "ignore") policy.answer = Answer::Ignore;
    else if (v->rfind("retry", 0) == 0) {
      policy.answer = Answer::Retry;
      policy.retries = 3;
      const std::string count = v->substr(5);
      if (!count.empty()) {
        if ((count[0] != ':' && count[0] != '=') || count.size() < 2 || count.size() > 4 ||
            count.find_first_not_of("0123456789", 1) != std::string::npos) {
          error = "--disk-error retry takes a count: retry:N";
          return false;
        }
        policy.retries = static_cast<unsigned>(std::atoi(count.c_str() + 1));
      }
    } else if (*v != "ask") {
      error = "--disk-error takes ask, abort, retry[:N] or ignore";
      return false;
    }
    if (*v != "ask") ui.diskError = policy;
  }
  return true;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The program's description, of every command, is built only for help.
  auto program = [] { return CliProgram(AllCommands()); };
  if (args.empty()) {
    err << options::ProgramHelp(program());
    return kExitUsage;
  }
  CliUserInterface ui(err, isatty(STDIN_FILENO) && isatty(STDERR_FILENO), isatty(STDERR_FILENO));
  Context ctx{out, err, ui};
  if (args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) {
    out << options::ProgramHelp(program());
    return kExitOk;
  }
  if (args[0] == "--version") {
    out << "kavornix-cli " << KAVORNIX_VERSION << "\n";
    return kExitOk;
  }
  const bool helpCommand = args[0] == "help";
  if (helpCommand && args.size() > 2) return ctx.UsageError("help takes one COMMAND");
  const std::string& name = helpCommand ? args[1] : args[0];
  const std::unique_ptr<Command> command = MakeCommand(name);
  if (!command) return ctx.UsageError("unknown command " + name);
  ctx.command = name;
  const options::CommandDef def = command->Definition();
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (helpCommand || AsksForHelp(rest)) {
    out << options::CommandHelp(program(), def);
    return kExitOk;
  }

  std::vector<options::OptionDef> defs = options::AllOptions(def.options);
  options::OptionGroup every = EveryCommandOptions();
  defs.insert(defs.end(), std::make_move_iterator(every.options.begin()), std::make_move_iterator(every.options.end()));
  Arguments parsed;
  std::string error;
  if (!parsed.Parse(rest, std::move(defs), error)) return ctx.UsageError(error);
  if (parsed.Has("--help")) {
    out << options::CommandHelp(program(), def);
    return kExitOk;
  }
  if (!ApplyAnswers(parsed, ui, error)) return ctx.UsageError(error);
  ui.quiet = parsed.Has("--quiet");
  if (!LoadCommandSettings(parsed, ctx.settings, error)) return ctx.UsageError(error);
  ctx.codePage = ctx.settings.codePage;
  ctx.longNames = ctx.settings.longNames && !parsed.Has("--short-names");
  if (parsed.Has("--code-page")) {
    const int page = std::atoi(parsed.Value("--code-page")->c_str());
    if (!IsSupportedCodePage(page)) return ctx.UsageError("code pages 437 and 850 are known");
    ctx.codePage = page;
  }
  const int code = command->Run(ctx, parsed);
  if (const int signal = CliUserInterface::Interrupted()) {
    err << "kavornix-cli: interrupted\n";
    return 128 + signal;
  }
  return code;
}

}  // namespace kvx::cli
