#include "shell/FileDialogs.h"

#include "shell/DialogUnits.h"
#include "shell/QtUserInterface.h"
#include "shell/TextIds.h"
#include "shell/WindowHelpers.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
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

// Puts a widget below the file dialog's own controls (its dialog is Qt's own).
void AddBelow(QFileDialog& dialog, QWidget* widget) {
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(widget, grid->rowCount(), 0, 1, -1);
}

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

QStringList AskImageFiles(QtUserInterface& ui, const QString& directory, bool& increment) {
  QFileDialog dialog(ui.owner(), QString(), directory, FileDialogFilter(kTxtFilterImageFiles));
  dialog.setObjectName("AddImageFiles");
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  auto* series = new QCheckBox(TextId(kTxtIncrement), &dialog);
  series->setObjectName("Increment");
  series->setChecked(true);
  AddBelow(dialog, series);
  if (ui.RunModal(dialog) != QDialog::Accepted) return {};
  increment = series->isChecked();
  return dialog.selectedFiles();
}

bool AskListFileToWrite(QtUserInterface& ui, const QString& directory, QString& path, QString& comment) {
  QFileDialog dialog(ui.owner(), QString(), directory, FileDialogFilter(kTxtFilterListFiles));
  dialog.setObjectName("ListFile");
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix("KVL");
  auto* label = new QLabel(TextId(kTxtListComment), &dialog);
  auto* text = new QPlainTextEdit(comment, &dialog);
  text->setObjectName("Comment");
  text->setMinimumHeight(DialogUnits(&dialog).Y(60));
  label->setBuddy(text);
  AddBelow(dialog, label);
  AddBelow(dialog, text);
  if (ui.RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = dialog.selectedFiles().first();
  comment = text->toPlainText();
  return true;
}

}  // namespace kvx::gui
