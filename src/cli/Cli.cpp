#include "Cli.h"

#include "Command.h"
#include "CommandList.h"

#include "shell/CodePage.h"
#include "shell/Profile.h"
#include "shell/Settings.h"
#include "shell/SettingsLocation.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace kvx::cli {

std::vector<std::unique_ptr<Command>> AllCommands() {
  std::vector<std::unique_ptr<Command>> all;
  all.push_back(MakeNewCommand());
  all.push_back(MakeListCommand());
  all.push_back(MakeInfoCommand());
  all.push_back(MakeCopyCommand());
  all.push_back(MakeExtractCommand());
  all.push_back(MakeInjectCommand());
  all.push_back(MakeRemoveCommand());
  all.push_back(MakeMakeDirCommand());
  all.push_back(MakeLabelCommand());
  all.push_back(MakeDefragCommand());
  all.push_back(MakeConvertCommand());
  all.push_back(MakeDrivesCommand());
  all.push_back(MakeReadDiskCommand());
  all.push_back(MakeWriteDiskCommand());
  all.push_back(MakeCompareCommand());
  all.push_back(MakeSimCommand());
  all.push_back(MakeBatchCommand());
  return all;
}

int Context::Fail(const std::string& text) const {
  err << "kavornix-cli: " << text << "\n";
  return kExitFailed;
}

int Context::UsageError(const std::string& text, const std::string& usage) const {
  err << "kavornix-cli: " << text << "\nusage: kavornix-cli " << usage << "\n";
  return kExitUsage;
}

namespace {

// The CodePage of the settings file, when there is one.
int SettingsCodePage() {
  const Profile profile(SettingsPath(""));
  const int page = static_cast<int>(ReadInt(profile, kSettingsSection, "CodePage"));
  return IsSupportedCodePage(page) ? page : 437;
}

void PrintHelp(std::ostream& out, const std::vector<std::unique_ptr<Command>>& commands) {
  out << "Kavornix " << KAVORNIX_VERSION << ": floppy disks and their FAT12 images.\n\n"
      << "usage: kavornix-cli COMMAND [ARGUMENTS]\n"
      << "       kavornix-cli COMMAND --help\n\n"
      << "Commands:\n";
  for (const auto& c : commands) {
    char line[96];
    std::snprintf(line, sizeof line, "  %-8s %s\n", c->Name(), c->Summary());
    out << line;
  }
  out << "\nOptions for every command:\n"
      << "  --yes, --no, --all   answer every question so, where nobody can be asked\n"
      << "  --code-page N        code page of names in images (437 or 850; default: the\n"
      << "                       CodePage setting, else 437)\n\n"
      << "Paths inside an image are written with '\\' (or '/'), e.g. \\GAMES\\CHESS.\n"
      << "Exit status: 0 done, 1 the operation failed, 2 wrong arguments.\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto commands = AllCommands();
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(args.empty() ? err : out, commands);
    return args.empty() ? kExitUsage : kExitOk;
  }
  if (args[0] == "--version") {
    out << "kavornix-cli " << KAVORNIX_VERSION << "\n";
    return kExitOk;
  }
  Command* command = nullptr;
  for (const auto& c : commands)
    if (args[0] == c->Name()) command = c.get();
  if (!command) {
    err << "kavornix-cli: unknown command " << args[0] << " (see kavornix-cli --help)\n";
    return kExitUsage;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  for (const std::string& a : rest)
    if (a == "--help" || a == "-h") {
      out << "usage: kavornix-cli " << command->Usage() << "\n";
      return kExitOk;
    }

  std::vector<OptionSpec> specs = command->Options();
  specs.push_back({"--yes", false, "-y"});
  specs.push_back({"--no", false, ""});
  specs.push_back({"--all", false, ""});
  specs.push_back({"--code-page", true, ""});
  Arguments parsed;
  std::string error;
  CliUserInterface ui(err, isatty(STDIN_FILENO) && isatty(STDERR_FILENO), isatty(STDERR_FILENO));
  Context ctx{out, err, ui};
  if (!parsed.Parse(rest, specs, error)) return ctx.UsageError(error, command->Usage());
  if (parsed.Has("--yes")) ui.presetAnswer = Answer::Yes;
  if (parsed.Has("--no")) ui.presetAnswer = Answer::No;
  if (parsed.Has("--all")) ui.presetAnswer = Answer::All;
  ctx.codePage = SettingsCodePage();
  if (parsed.Has("--code-page")) {
    const int page = std::atoi(parsed.Value("--code-page")->c_str());
    if (!IsSupportedCodePage(page)) return ctx.UsageError("code pages 437 and 850 are known", command->Usage());
    ctx.codePage = page;
  }
  return command->Run(ctx, parsed);
}

}  // namespace kvx::cli
