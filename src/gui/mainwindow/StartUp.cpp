#include "mainwindow/StartUp.h"

#include "mainwindow/InfoDialogs.h"
#include "mainwindow/MainWindow.h"
#include "HelpText.h"
#include "WindowProgram.h"
#include "shell/FileAssociations.h"
#include "shell/HelpViewer.h"
#include "shell/Languages.h"
#include "shell/SettingsLocation.h"
#include "shell/WindowHelpers.h"

#include <QApplication>

#include <cstring>
#include <iostream>
#include <string>

namespace kvx::gui {

namespace {

std::string Usage() { return options::ProgramHelp(options::WindowProgram()); }

struct Arguments {
  std::string settings;
  std::string path;
  bool help = false, version = false;
  std::string error;
};

Arguments Parse(int argc, char** argv) {
  Arguments a;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      a.help = true;
    } else if (options && (arg == "-v" || arg == "--version")) {
      a.version = true;
    } else if (options && arg == "--settings") {
      if (i + 1 >= argc) a.error = "--settings needs a file name";
      else a.settings = argv[++i];
    } else if (options && arg.rfind("--settings=", 0) == 0) {
      a.settings = arg.substr(11);
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      a.error = "unknown option " + arg;
    } else if (a.path.empty()) {
      a.path = arg;
    } else {
      a.error = "only one file can be opened";
    }
  }
  return a;
}

bool AsksForTerminalAnswer(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-v") ||
        !std::strcmp(argv[i], "--version"))
      return true;
  }
  return false;
}

}  // namespace

int RunProgram(int argc, char** argv) {
  // --help and --version answer without a display.
  if (AsksForTerminalAnswer(argc, argv)) {
    const Arguments a = Parse(argc, argv);
    if (a.help) std::cout << Usage();
    else std::cout << "kavornix " << KAVORNIX_VERSION << '\n';
    return 0;
  }

  QApplication app(argc, argv);  // takes Qt's own options out of argv
  QApplication::setApplicationName("Kavornix");
  QApplication::setApplicationVersion(KAVORNIX_VERSION);
  QApplication::setDesktopFileName("kavornix");
  const Arguments args = Parse(argc, argv);
  if (!args.error.empty()) {
    std::cerr << "kavornix: " << args.error << "\n\n" << Usage();
    return 2;
  }

  Session session(SettingsPath(args.settings));
  StartSession(session, HostSystem(), LanguageModuleDirectories());

  QtUserInterface ui;
  const std::string program = S(QCoreApplication::applicationFilePath());
  MainWindow window(session, ui, [program](const std::string& extension) {
    RegisterExtension(extension, program, XdgDirectories::FromEnvironment());
  });

  if (session.settings.dispSplashBegin) {
    if (!SplashDialog::Available()) return 0;
    SplashDialog splash(nullptr, UpdateStatistics(session.profile, session.run, HostSystem()));
    splash.exec();
  }
  window.show();
  DialogHelpKey helpKey;
  app.installEventFilter(&helpKey);
  if (!args.path.empty()) window.OpenCommandLine(QString::fromLocal8Bit(args.path.c_str()));
  const int code = app.exec();
  app.removeEventFilter(&helpKey);
  return code;
}

}  // namespace kvx::gui
