// kavornix-gendoc DIR: writes the manual pages and the shell completion of
// both programs, made from their option tables, into DIR/man, DIR/bash and
// DIR/zsh. Run by the build; not installed.

#include "CliProgram.h"
#include "Completion.h"
#include "ManPage.h"
#include "WindowProgram.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

bool Write(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::cerr << "kavornix-gendoc: cannot write " << path.string() << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kavornix-gendoc DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const auto commands = kvx::cli::AllCommands();
  bool ok = true;
  for (const kvx::options::ProgramDef& program :
       {kvx::cli::CliProgram(commands), kvx::options::WindowProgram()}) {
    ok = Write(dir / "man" / (program.name + ".1"), kvx::options::ManPage(program)) && ok;
    ok = Write(dir / "bash" / program.name, kvx::options::BashCompletion(program)) && ok;
    ok = Write(dir / "zsh" / ("_" + program.name), kvx::options::ZshCompletion(program)) && ok;
  }
  return ok ? 0 : 1;
}
