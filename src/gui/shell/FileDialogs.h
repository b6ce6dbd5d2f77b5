#pragma once
// The file dialogs of the transfer commands and the options, run through the
// port so that a test can answer them: host files and a host directory for
// Inject, and a program for the default viewer.

#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace kvx::gui {

class QtUserInterface;

// Several existing files, every file shown; empty when cancelled.
QStringList AskHostFiles(QtUserInterface& ui, const QString& title, const QString& directory);
// One existing directory; empty when cancelled.
QString AskHostDirectory(QtUserInterface& ui, const QString& title, const QString& directory);
// A program: only directories and files with the execute bit are shown.
QString AskProgram(QtUserInterface& ui, const QString& title, const QString& start);

// What the program dialog shows.
bool OfferedAsProgram(const QFileInfo& info);

}  // namespace kvx::gui
