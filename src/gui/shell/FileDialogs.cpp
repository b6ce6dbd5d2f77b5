#include "shell/FileDialogs.h"

#include "shell/QtUserInterface.h"
#include "shell/TextIds.h"
#include "shell/WindowHelpers.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace kvx::gui {

namespace {

// Hides the files that cannot be run.
class ProgramFilter : public QSortFilterProxyModel {
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    return !files || OfferedAsProgram(files->fileInfo(files->index(row, 0, parent)));
  }
};

}  // namespace

bool OfferedAsProgram(const QFileInfo& info) { return info.isDir() || info.isExecutable(); }

QStringList AskHostFiles(QtUserInterface& ui, const QString& title, const QString& directory) {
  QFileDialog dialog(ui.owner(), title, directory, FileDialogFilter(kTxtFilterAllFiles));
  dialog.setObjectName("InjectFiles");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (ui.RunModal(dialog) != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

QString AskHostDirectory(QtUserInterface& ui, const QString& title, const QString& directory) {
  QFileDialog dialog(ui.owner(), title, directory);
  dialog.setObjectName("InjectDirectory");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (ui.RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString AskProgram(QtUserInterface& ui, const QString& title, const QString& start) {
  QFileDialog dialog(ui.owner(), title, start);
  dialog.setObjectName("ChooseProgram");
  // The filter works on Qt's own dialog only.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setProxyModel(new ProgramFilter(&dialog));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (ui.RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace kvx::gui
