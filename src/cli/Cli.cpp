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

// The answers to each kind of question, for every command.
std::vector<OptionSpec> AnswerOptions() {
  return {{"--yes", false, "-y"},      {"--no", false, ""},        {"--all", false, ""},
          {"--replace", true, ""},     {"--overwrite", true, ""},  {"--force", false, ""},
          {"--insert", true, ""},      {"--write-over", true, ""}, {"--disk-error", true, ""}};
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
      << "  --replace ask|yes|no|all  replace files of the same name in the image\n"
      << "  --overwrite ask|yes|no    replace host files (--force: yes)\n"
      << "  --insert ask|ready|cancel the questions to insert the next floppy\n"
      << "  --write-over ask|yes|no   write over a floppy that holds files\n"
      << "  --disk-error ask|abort|retry[:N]|ignore\n"
      << "                       what to do on a disk error (retry: 3 times, then abort)\n"
      << "  --code-page N        code page of names in images (437 or 850; default: the\n"
      << "                       CodePage setting, else 437)\n\n"
      << "Paths inside an image are written with '\\' (or '/'), e.g. \\GAMES\\CHESS.\n"
      << "Without an answer, existing files are kept and floppies are not waited for.\n"
      << "Exit status: 0 done, 1 the operation failed, 2 wrong arguments, 128+N when\n"
      << "interrupted by signal N (130 for Ctrl+C).\n";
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
  for (const OptionSpec& answer : AnswerOptions()) specs.push_back(answer);
  specs.push_back({"--code-page", true, ""});
  Arguments parsed;
  std::string error;
  CliUserInterface ui(err, isatty(STDIN_FILENO) && isatty(STDERR_FILENO), isatty(STDERR_FILENO));
  Context ctx{out, err, ui};
  if (!parsed.Parse(rest, specs, error)) return ctx.UsageError(error, command->Usage());
  if (!ApplyAnswers(parsed, ui, error)) return ctx.UsageError(error, command->Usage());
  ctx.codePage = SettingsCodePage();
  if (parsed.Has("--code-page")) {
    const int page = std::atoi(parsed.Value("--code-page")->c_str());
    if (!IsSupportedCodePage(page)) return ctx.UsageError("code pages 437 and 850 are known", command->Usage());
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
