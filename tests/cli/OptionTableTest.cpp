// The option tables: parsing, help, manual pages and completion made from them.

#include "CliSupport.h"

#include "Arguments.h"
#include "CliProgram.h"
#include "HelpText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace kvx::test {
namespace {

namespace fs = std::filesystem;
using options::OptionDef;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Arguments, ParsesByTheTable) {
  const std::vector<OptionDef> defs = {
      {.name = "--output", .shortName = 'o', .value = "OUT"},
      {.name = "--recursive", .shortName = 'R'},
      {.name = "--yes", .shortName = 'y'},
      {.name = "--sort", .value = "KEY", .aliases = {"--order"}},
  };
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> output, sort;
    bool recursive, yes;
    std::vector<std::string> positional;
  } const cases[] = {
      {{"a", "-o", "x", "b"}, "x", {}, false, false, {"a", "b"}},
      {{"--output", "x"}, "x", {}, false, false, {}},
      {{"--output=x=y"}, "x=y", {}, false, false, {}},
      {{"-ox"}, "x", {}, false, false, {}},
      {{"-Ry"}, {}, {}, true, true, {}},
      {{"-yRo", "out", "a"}, "out", {}, true, true, {"a"}},
      {{"-yRoout"}, "out", {}, true, true, {}},
      {{"--recursive", "--yes"}, {}, {}, true, true, {}},
      {{"--order", "size"}, {}, "size", false, false, {}},
      {{"--sort", "name", "--sort", "date"}, {}, "date", false, false, {}},
      {{"--", "-R", "--yes"}, {}, {}, false, false, {"-R", "--yes"}},
      {{"-", "a"}, {}, {}, false, false, {"-", "a"}},
      {{"-o", ""}, "", {}, false, false, {}},
  };
  for (const Case& c : cases) {
    cli::Arguments parsed;
    std::string error;
    ASSERT_TRUE(parsed.Parse(c.args, defs, error)) << error;
    EXPECT_EQ(parsed.Value("-o"), c.output);
    EXPECT_EQ(parsed.Value("--output"), c.output);
    EXPECT_EQ(parsed.Value("--sort"), c.sort);
    EXPECT_EQ(parsed.Has("-R"), c.recursive);
    EXPECT_EQ(parsed.Has("--recursive"), c.recursive);
    EXPECT_EQ(parsed.Has("--yes"), c.yes);
    EXPECT_EQ(parsed.positional(), c.positional);
    EXPECT_FALSE(parsed.Has("--unknown"));
  }
}

TEST(Arguments, KeepsEveryValueOfAnOptionGivenAgain) {
  cli::Arguments parsed;
  std::string error;
  ASSERT_TRUE(parsed.Parse({"--set", "A=1", "x", "--set=B=2"}, {{.name = "--set", .value = "KEY=VALUE"}}, error));
  EXPECT_EQ(parsed.Values("--set"), (std::vector<std::string>{"A=1", "B=2"}));
  EXPECT_EQ(parsed.Value("--set"), "B=2");
  EXPECT_TRUE(parsed.Values("--other").empty());
}

TEST(Arguments, SaysWhatIsWrongInOneLine) {
  const std::vector<OptionDef> defs = {{.name = "--output", .shortName = 'o', .value = "OUT"},
                                         {.name = "--recursive", .shortName = 'R'}};
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus=1"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"-Rx"}, "unknown option -x in -Rx"},
      {{"--output"}, "option --output needs a value (OUT)"},
      {{"-Ro"}, "option -o needs a value (OUT)"},
      {{"--recursive=yes"}, "option --recursive takes no value"},
  };
  for (const auto& c : cases) {
    cli::Arguments parsed;
    std::string error;
    EXPECT_FALSE(parsed.Parse(c.args, defs, error));
    EXPECT_EQ(error, c.error);
  }
}

// Every spelling the commands took before their tables still works.
TEST(OptionTable, EarlierSpellingsStillWork) {
  TempDir dir;
  const std::string img = ShellQuote(dir / "a.ima");
  for (const char* format : {" --format 720K", " -f 720K", " --format=720K", " -f720K"}) {
    const CommandResult r = Cli("new " + img + format + " --force");
    ASSERT_EQ(r.exitCode, 0) << format << r.err;
    EXPECT_EQ(fs::file_size(dir / "a.ima"), 737280u) << format;
  }
  ASSERT_EQ(Cli("mkdir " + img + " '\\SUB'").exitCode, 0);
  for (const char* recursive : {" -R", " --recursive", " -Ry", " -yR"}) {
    const CommandResult r = Cli("ls " + img + recursive);
    EXPECT_EQ(r.exitCode, 0) << recursive << r.err;
    EXPECT_NE(r.out.find(" Total: "), std::string::npos) << recursive << "\n" << r.out;  // only with -R
  }
  for (const char* output : {" -o ", " --output ", " --output="}) {
    fs::remove(dir / "b.ima");
    EXPECT_EQ(Cli("label " + img + " DISK" + output + ShellQuote(dir / "b.ima")).exitCode, 0) << output;
    EXPECT_TRUE(fs::exists(dir / "b.ima")) << output;
  }
  for (const char* directory : {" -d ", " --directory "}) {
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    EXPECT_EQ(Cli("extract " + img + directory + ShellQuote(dir / "out")).exitCode, 0) << directory;
    EXPECT_TRUE(fs::is_directory(dir / "out/SUB")) << directory;
  }
  for (const char* type : {" -t 360K", " --type 360K"}) {
    const CommandResult r = Cli("sim new " + ShellQuote(dir / "m.kvf") + type + " --force");
    EXPECT_EQ(r.exitCode, 0) << type << r.err;
    EXPECT_NE(Cli("sim info " + ShellQuote(dir / "m.kvf")).out.find("360 KB"), std::string::npos) << type;
  }
}

TEST(OptionTable, UsageErrorSaysWhatIsWrongAndWhereHelpIs) {
  const struct {
    const char* args;
    const char* first;
    const char* help;
  } cases[] = {
      {"ls", "ls needs FILE and at most one directory", "kavornix-cli help ls"},
      {"ls a.ima --bogus", "unknown option --bogus", "kavornix-cli help ls"},
      {"ls a.ima -Rz", "unknown option -z in -Rz", "kavornix-cli help ls"},
      {"ls a.ima --set OnlyStdFmat=false", "there is no setting OnlyStdFmat", "kavornix-cli help ls"},
      {"ls a.ima --set Verify=maybe", "the setting Verify takes true or false", "kavornix-cli help ls"},
      {"ls a.ima --set verify", "the setting Verify takes true or false", "kavornix-cli help ls"},
      {"ls a.ima --set SortDir=x", "the setting SortDir takes a number", "kavornix-cli help ls"},
      {"ls a.ima --set CodePage=1252", "code pages 437 and 850 are known", "kavornix-cli help ls"},
      {"read-disk A: a.ima -o b.ima", "give FILE or -o FILE, not both", "kavornix-cli help read-disk"},
      {"new x.ima --format", "option --format needs a value (FORMAT)", "kavornix-cli help new"},
      {"convert a.ima", "convert needs --format", "kavornix-cli help convert"},
      {"ls a.ima --code-page 1252", "code pages 437 and 850 are known", "kavornix-cli help ls"},
      {"frobnicate", "unknown command frobnicate", "kavornix-cli --help"},
      {"help frobnicate", "unknown command frobnicate", "kavornix-cli --help"},
      {"help ls new", "help takes one COMMAND", "kavornix-cli --help"},
  };
  for (const auto& c : cases) {
    const CommandResult r = Cli(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_TRUE(r.out.empty()) << c.args;
    EXPECT_EQ(r.err, "kavornix-cli: " + std::string(c.first) + "\nsee '" + c.help + "'\n") << c.args;
  }
}

// Each command's help names every option it takes, whichever way it is asked for.
TEST(OptionTable, HelpOfEveryCommandNamesEveryOption) {
  const auto commands = cli::AllCommands();
  const options::ProgramDef program = cli::CliProgram(commands);
  const CommandResult overview = Cli("--help");
  EXPECT_EQ(overview.exitCode, 0);
  EXPECT_EQ(overview.out, options::ProgramHelp(program));
  for (const auto& command : commands) {
    const options::CommandDef def = command->Definition();
    const CommandResult help = Cli("help " + def.name);
    EXPECT_EQ(help.exitCode, 0) << def.name;
    EXPECT_EQ(help.out, options::CommandHelp(program, def));
    EXPECT_EQ(Cli(def.name + " --help").out, help.out) << def.name;
    EXPECT_EQ(Cli(def.name + " -h").out, help.out) << def.name;
    EXPECT_NE(overview.out.find("  " + def.name + " "), std::string::npos) << def.name;
    std::vector<OptionDef> all = options::AllOptions(def.options);
    for (const OptionDef& o : cli::EveryCommandOptions().options) all.push_back(o);
    for (const OptionDef& o : all) {
      EXPECT_NE(help.out.find(options::OptionLabel(o)), std::string::npos) << def.name << " " << o.name;
      EXPECT_FALSE(o.help.empty()) << def.name << " " << o.name;
    }
  }
}

// The options bash offers for a command, " --a -b ... ".
std::string BashOptions(const std::string& script, const std::string& command) {
  const std::string head = "'" + command + "')\n";
  const std::size_t at = script.find(head);
  if (at == std::string::npos) return "";
  const std::size_t begin = script.find("options='", at) + 9;
  return " " + script.substr(begin, script.find('\'', begin) - begin) + " ";
}

// The manual pages and completion hold every command and option of the tables.
TEST(OptionTable, ManualPageAndCompletionFollowTheTable) {
  const std::string dir = KAVORNIX_GENDOC_DIR;
  const std::string page = ReadText(dir + "/man/kavornix-cli.1");
  const std::string bash = ReadText(dir + "/bash/kavornix-cli");
  const std::string zsh = ReadText(dir + "/zsh/_kavornix-cli");
  auto roff = [](std::string text) {
    std::string out;
    for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };
  for (const auto& command : cli::AllCommands()) {
    const options::CommandDef def = command->Definition();
    EXPECT_NE(page.find(".SS " + roff(def.name) + "\n"), std::string::npos) << def.name;
    EXPECT_NE(bash.find("'" + def.name + "')"), std::string::npos) << def.name;
    EXPECT_NE(zsh.find("'" + def.name + ":"), std::string::npos) << def.name;
    for (const OptionDef& o : options::AllOptions(def.options)) {
      EXPECT_NE(page.find("\\fB" + roff(o.name) + "\\fR"), std::string::npos) << def.name << " " << o.name;
      EXPECT_NE(BashOptions(bash, def.name).find(" " + o.name + " "), std::string::npos) << def.name << " " << o.name;
      EXPECT_NE(zsh.find(o.name), std::string::npos) << def.name << " " << o.name;
    }
  }
}

TEST(OptionTable, ManualPagesRenderWithoutWarnings) {
  REQUIRE_PROGRAMS("man");
  for (const char* name : {"kavornix-cli", "kavornix"}) {
    const std::string page = ShellQuote(std::string(KAVORNIX_GENDOC_DIR) + "/man/" + name + ".1");
    const CommandResult warnings =
        RunCommand("LC_ALL=C.UTF-8 MANROFFSEQ= MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " + page + " >/dev/null");
    EXPECT_EQ(warnings.exitCode, 0) << name;
    EXPECT_EQ(warnings.err, "") << name;
    const CommandResult text = RunCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man -l " + page);
    EXPECT_NE(text.out.find("SYNOPSIS"), std::string::npos) << name;
    EXPECT_NE(text.out.find("SEE ALSO"), std::string::npos) << name;
  }
  const CommandResult cli = RunCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man -l " +
                                       ShellQuote(std::string(KAVORNIX_GENDOC_DIR) + "/man/kavornix-cli.1"));
  for (const char* piece : {"kavornix-cli ls FILE [\\DIR] [OPTIONS]", "-R, --recursive", "EXIT STATUS"})
    EXPECT_NE(cli.out.find(piece), std::string::npos) << piece;
}

// bash completes commands, options, their values and arguments as the tables say.
TEST(OptionTable, BashCompletion) {
  const std::string library = "/usr/share/bash-completion/bash_completion";
  if (!fs::exists(library)) GTEST_SKIP() << "bash-completion is not installed";
  const struct {
    const char* line;
    const char* offered;
  } cases[] = {
      {"kavornix-cli l", "label ls"},
      {"kavornix-cli help wr", "write-disk"},
      {"kavornix-cli new x.ima -f 1.", "1.2M 1.44M 1.72M"},
      {"kavornix-cli ls x.ima --rec", "--recursive"},
      {"kavornix-cli ls -R --sort ", "date name size type"},
      {"kavornix-cli extract x.ima --overwrite ", "ask no yes"},
      {"kavornix-cli write-disk --format x.ima ", "A: B:"},
      {"kavornix-cli sim ", "change eject export fault import info insert new protect"},
      {"kavornix-cli batch --to-drive ", "A: B:"},
      {"kavornix-cli info --code-page ", "437 850"},
      {"kavornix-cli info x.ima ", ""},
      {"kavornix --", "--help --settings --version"},
  };
  TempDir dir;
  const std::string script = dir / "complete.sh";
  std::ofstream(script) << "source " << library << "\n"
                        << "source " << KAVORNIX_GENDOC_DIR << "/bash/kavornix-cli\n"
                        << "source " << KAVORNIX_GENDOC_DIR << "/bash/kavornix\n"
                        << "COMP_LINE=$1; read -ra COMP_WORDS <<<\"$1\"\n"
                        << "[[ $1 == *' ' ]] && COMP_WORDS+=('')\n"
                        << "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_POINT=${#COMP_LINE}\n"
                        << "cd " << ShellQuote(dir.path().string()) << "\n"
                        << "$(complete -p ${COMP_WORDS[0]} | sed 's/.*-F \\([^ ]*\\).*/\\1/')\n"
                        << "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | paste -sd ' '\n";
  for (const auto& c : cases) {
    const CommandResult r = RunCommand("bash " + ShellQuote(script) + " " + ShellQuote(c.line));
    EXPECT_EQ(r.out, std::string(c.offered) + "\n") << c.line << "\n" << r.err;
  }
}

}  // namespace
}  // namespace kvx::test
