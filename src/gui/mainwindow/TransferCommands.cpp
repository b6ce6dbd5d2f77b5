// The commands that move files between the image and the host and change the
// image's tree: Select, Extract, Inject, Create directory, Delete file,
// Change label and the label box.

#include "image/Extract.h"
#include "image/ImageEdits.h"
#include "image/Inject.h"
#include "image/SelectPattern.h"
#include "mainwindow/ExtractDialog.h"
#include "mainwindow/FileListWidget.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/SelectDialog.h"
#include "shell/FileDialogs.h"
#include "shell/NameDialog.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"

#include <QDir>
#include <QLineEdit>

namespace kvx::gui {

namespace {

// The entries a command acts on: the selected ones, all when none is.
std::vector<ListEntry> ChosenEntries(const std::vector<ListEntry>& entries) {
  std::vector<ListEntry> chosen;
  for (const ListEntry& e : entries)
    if (e.selected) chosen.push_back(e);
  return chosen.empty() ? entries : chosen;
}

// Where the Inject dialogs open: the last place used, the home directory at first.
QString StartDirectory(const QString& last) { return last.isEmpty() ? QDir::homePath() : last; }

std::vector<std::string> HostPaths(const QStringList& paths) {
  std::vector<std::string> out;
  for (const QString& path : paths) out.push_back(S(path));
  return out;
}

}  // namespace

void MainWindow::SelectFiles() {
  if (!RequireOpenImage()) return;
  SelectDialog dialog(this, [this](const QString& pattern, bool select) { ApplyPattern(pattern, select); });
  ui_.RunModal(dialog);
  SyncSelection();
}

void MainWindow::ApplyPattern(const QString& pattern, bool select) {
  {
    const QSignalBlocker block(list_);
    for (int row = 0; row < list_->count(); ++row) {
      QListWidgetItem* line = list_->item(row);
      const ListEntry& e = entries_[line->data(kRoleEntry).toInt()];
      if (MatchesPattern(S(pattern), e.rawName.data(), e.rawExt.data(), image_->codePage)) line->setSelected(select);
    }
  }
  list_->viewport()->update();
  SyncSelection();
}

std::string MainWindow::ExtractionDirectory() const {
  const std::string& path = session_.settings.pathExtract;
  return path.empty() ? S(QDir::tempPath()) : path;
}

bool MainWindow::ShowExtractDialog() {
  ExtractDialog dialog(ui_, this, session_.settings);
  if (ui_.RunModal(dialog) != QDialog::Accepted) return false;
  dialog.Store(session_.settings);
  return true;
}

bool MainWindow::ExtractSelection(bool useMethod, bool showDialog) {
  if (!RequireOpenImage() || entries_.empty()) return false;
  if (showDialog && !ShowExtractDialog()) return false;
  SyncSelection();
  const Settings& s = session_.settings;
  const ExtractMethod method = useMethod ? s.methExtr : ExtractMethod::None;
  return ExtractEntries(ui_, *image_, entries_, ExtractionDirectory(), method, s.methExtr, s.overwriteExtract).ran;
}

void MainWindow::InjectFiles() {
  if (!RequireOpenImage()) return;
  const QStringList paths = AskHostFiles(ui_, TextId(kTxtInject), StartDirectory(injectDirectory_));
  if (paths.isEmpty()) return;
  injectDirectory_ = QFileInfo(paths.first()).absolutePath();
  InjectPaths(paths, session_.settings.askInjMenu);
}

void MainWindow::InjectDirectory() {
  if (!RequireOpenImage()) return;
  const QString path = AskHostDirectory(ui_, TextId(kTxtInject), StartDirectory(injectDirectory_));
  if (path.isEmpty()) return;
  injectDirectory_ = QFileInfo(path).absolutePath();
  InjectPaths({path}, session_.settings.askInjMenu);
}

void MainWindow::InjectPaths(const QStringList& paths, bool askFirst) {
  const std::uint64_t before = image_->writeCount();
  InjectHostPaths(ui_, *image_, HostPaths(paths), askFirst, session_.settings.askWhenInjectReplace);
  AfterChange(before);
}

void MainWindow::AfterChange(std::uint64_t writesBefore) {
  // Directories made for a tree change the image even when no file arrives.
  if (image_->writeCount() != writesBefore) SetModified();
  RefreshView();
}

void MainWindow::CreateDirectory() {
  if (!RequireOpenImage()) return;
  NameDialog dialog(this, "CREATEDIRBOX", kImageDirectoryName, QString());
  if (ui_.RunModal(dialog) != QDialog::Accepted) return;
  const std::string name = S(dialog.text().trimmed());
  if (name.empty()) return;
  const std::uint64_t before = image_->writeCount();
  if (Status made = MakeDirectory(*image_, name); !made)
    ui_.Message(Explain(FormatTextId(kTxtCannotCreateDirectory, {name}), made), "", Buttons::Ok, Icon::None);
  AfterChange(before);
}

void MainWindow::DeleteFiles() {
  if (!RequireOpenImage()) return;
  SyncSelection();
  const std::vector<ListEntry> chosen = ChosenEntries(entries_);
  const std::uint64_t before = image_->writeCount();
  DeleteEntries(ui_, *image_, chosen, chosen, session_.settings.askDelFile);
  AfterChange(before);
}

void MainWindow::ApplyLabel(const QString& typed) {
  QString text = typed.left(11);
  for (QChar& c : text)
    if (c >= 'a' && c <= 'z') c = c.toUpper();
  if (text == shownLabel_) return;
  const std::string label = TrimRight(S(text));
  const std::uint64_t before = image_->writeCount();
  const Status set = SetVolumeLabel(*image_, label.empty() ? std::nullopt : std::optional<std::string>(label));
  if (image_->writeCount() != before) SetModified();
  if (!set) ui_.Message(Explain(LoadText(kTxtCannotChangeLabel), set), "", Buttons::Ok, Icon::None);
}

void MainWindow::ChangeLabel() {
  if (!RequireOpenImage()) return;
  NameDialog dialog(this, "LABELBOX", kVolumeLabelName, shownLabel_);
  if (ui_.RunModal(dialog) != QDialog::Accepted) return;
  ApplyLabel(dialog.text());
  // The box shows the image's label again, and compares with it from now on.
  RefreshView();
}

}  // namespace kvx::gui
