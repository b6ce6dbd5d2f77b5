#pragma once
// The default viewer's command line split into a program and its arguments
// the way a POSIX shell splits words (blanks, '...', "...", backslash), with
// no expansion of any kind: the viewer is started without a shell.

#include <QStringList>

namespace kvx::gui {

QStringList SplitViewerCommand(const QString& commandLine);

}  // namespace kvx::gui
