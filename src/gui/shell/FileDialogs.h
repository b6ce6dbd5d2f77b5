#pragma once
// The file dialogs of the transfer commands, the options and the batch
// assistant, run through the port so that a test can answer them: host files
// and a host directory for Inject, a program for the default viewer, image
// files to process and a list file to write.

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

// Image files, several at once, with the Increment box (named by text 1070)
// below: checked, each file's numbered successors come too. It starts checked.
// Empty when cancelled.
QStringList AskImageFiles(QtUserInterface& ui, const QString& directory, bool& increment);
// The list file a batch run writes, with its comment in a box of several
// lines below the file names; false when cancelled. A file chosen that
// exists was agreed to be replaced.
bool AskListFileToWrite(QtUserInterface& ui, const QString& directory, QString& path, QString& comment);

// What the program dialog shows.
bool OfferedAsProgram(const QFileInfo& info);

}  // namespace kvx::gui
