#include "Cli.h"
#include "CliUserInterface.h"

#include <iostream>

int main(int argc, char** argv) {
  kvx::cli::CliUserInterface::CatchInterrupts();
  return kvx::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
