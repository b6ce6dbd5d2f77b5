#pragma once
// The program from start to end: languages, settings, the main window, the
// start-up screen, the command-line path, the event loop and the orderly end.

namespace kvx::gui {

int RunProgram(int argc, char** argv);

}  // namespace kvx::gui
