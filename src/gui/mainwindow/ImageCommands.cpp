// The File menu's image commands: New, Open, Save, Save as, Close image and
// the recently used files, and the list's own commands (open an entry, font).

#include "image/Extract.h"
#include "image/HostNames.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "mainwindow/Commands.h"
#include "mainwindow/FileListWidget.h"
#include "mainwindow/FormatDialog.h"
#include "mainwindow/HeaderStrip.h"
#include "mainwindow/ListLineText.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/ViewerCommand.h"
#include "shell/IncrementFileName.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace kvx::gui {

namespace {

// The hourglass for the length of a scope.
class WaitCursor {
public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The full path as the host expands it; duplicates are found by canonical path.
QString FullPath(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

Status MainWindow::LoadInto(const QString& path) {
  WaitCursor wait;
  image_.codePage = session_.settings.codePage;
  ImageFileFacts facts;
  Status loaded = LoadImageFile(ui_, S(path), [this] { RefreshView(); }, image_, &facts);
  const std::vector<ImageContainer>& containers = facts.containers;
  namedFileWritable_ = containers.empty() || (containers == std::vector{ImageContainer::ImageDisk} &&
                                              FormatForFileName(S(path)) == ImageFileFormat::ImageDisk);
  if (image_.imagePresent) labelBox_->setEnabled(true);
  else RefreshView();
  return loaded;
}

void MainWindow::NewImage() {
  if (!AskSaveIfModified()) return;
  FormatDialog dialog(this, session_.settings.onlyStdFmt);
  const int row = ui_.RunModal(dialog) == QDialog::Accepted ? dialog.ChosenRow() : FormatDialog::kNoFormat;
  if (row == FormatDialog::kNoFormat) return;
  image_.Clear();
  image_.codePage = session_.settings.codePage;
  const bool created = CreateEmptyImage(image_, static_cast<std::size_t>(row));
  if (created) ++session_.run.created;
  modified_ = false;
  savedCount_ = writtenCount_ = 0;
  if (created) {
    SetImageName(QString(""));
    AdaptDriveToImage();
  } else {
    image_.Clear();
    SetImageName(std::nullopt);
  }
  RefreshView();
}

void MainWindow::OpenImage() {
  if (!AskSaveIfModified()) return;
  QString proposed;
  if (session_.settings.saveWizard && !lastOpened_.isEmpty()) {
    std::string next = S(lastOpened_);
    if (IncrementFileName(next, false, false) && FileExists(next)) proposed = Q(next);
  }
  const QString path = ui_.AskOpenFileName(FileDialogFilter(kTxtFilterImaListFiles), imageDirectory_, proposed);
  if (path.isEmpty()) return;
  imageDirectory_ = Q(DirectoryPart(S(path)));
  lastOpened_ = path;

  const Status loaded = LoadInto(path);
  modified_ = false;
  savedCount_ = writtenCount_ = 0;
  if (loaded) {
    SetImageName(FullPath(path));
    AdaptDriveToImage();
    return;
  }
  image_.Clear();
  SetImageName(std::nullopt);
  RefreshView();
  // A small file would go to the batch assistant as an image list; until it
  // is there every failure is reported.
  ui_.Message(Explain(FormatTextId(kTxtErrorReadingFile, {S(path)}), loaded), "", Buttons::Ok, Icon::Error);
}

MainWindow::OpenResult MainWindow::OpenImageByName(const QString& path) {
  if (path.isEmpty()) return OpenResult::Failed;
  WaitCursor wait;
  if (!AskSaveIfModified()) return OpenResult::Cancelled;
  if (LoadInto(path)) {
    modified_ = false;
    savedCount_ = writtenCount_ = 0;
    SetImageName(FullPath(path));
    AdaptDriveToImage();
    return OpenResult::Loaded;
  }
  EmptyImage();
  return OpenResult::Failed;
}

void MainWindow::OpenCommandLine(const QString& path) {
  if (OpenImageByName(path) == OpenResult::Loaded) return;
  // Not an image: the path is meant for the batch assistant as a list file,
  // which reports on it itself; nothing is shown here.
}

void MainWindow::OpenRecent(int command) {
  std::string path;
  if (!session_.recent.RecentGet(command, path)) return;
  const OpenResult result = OpenImageByName(Q(path));
  if (result != OpenResult::Failed) return;
  session_.recent.RecentRemove(command);
  RebuildRecentMenu();
  MessageBoxFormat(ui_, kTxtFileDoesNotExist, 0, Buttons::Ok, Icon::None, path);
}

bool MainWindow::SaveImage() {
  if (!RequireOpenImage()) return false;
  if (imageState_ == ImageState::Named && namedFileWritable_) return SaveImageAs(imageName_);
  return SaveImageAsCommand();
}

bool MainWindow::SaveImageAsCommand() {
  if (!RequireOpenImage()) return false;
  QString proposed;
  if (session_.settings.saveWizard && !lastSaved_.isEmpty()) {
    std::string next = S(lastSaved_);
    if (IncrementFileName(next, false, false)) proposed = Q(next);
  }
  const QString path = ui_.AskSaveFileName(FileDialogFilter(kTxtFilterImaFiles), imageDirectory_, proposed);
  if (path.isEmpty()) return false;
  imageDirectory_ = Q(DirectoryPart(S(path)));
  lastSaved_ = path;
  if (!SaveImageAs(path)) return false;
  SetImageName(FullPath(path));
  return true;
}

bool MainWindow::SaveImageAs(const QString& path) {
  if (!ConfirmDamagedImage(ui_, image_, S(path))) return false;
  Status saved;
  {
    WaitCursor wait;
    saved = SaveImageFile(ui_, S(path), session_.settings.truncIma, image_, true, FormatForFileName(S(path)));
  }
  if (saved) {
    namedFileWritable_ = true;
    modified_ = false;
    ++savedCount_;
    UpdateTitle();
    return true;
  }
  ui_.Message(Explain(FormatTextId(kTxtErrorWritingFile, {S(path)}), saved), "", Buttons::Ok, Icon::Error);
  imageState_ = ImageState::Untitled;
  imageName_.clear();
  UpdateTitle();
  return false;
}

void MainWindow::CloseImage() {
  if (!AskSaveIfModified()) return;
  EmptyImage();
}

void MainWindow::OpenEntry() {
  if (list_->count() == 0) return;
  QListWidgetItem* line = list_->currentItem();
  if (!line) return;
  const ListEntry& entry = entries_[line->data(kRoleEntry).toInt()];
  const int kind = line->data(kRoleKind).toInt();
  if (kind == kKindParent || kind == kKindDirectory) {
    if (image_.ChangeDirectory(DirectoryMove::Enter, entry.nodeIndex)) RefreshView();
    SyncSelection();
    return;
  }
  if (kind == kKindOther && session_.settings.defaultViewer.empty()) return;
  if (kind != kKindOther && kind != kKindProgram && kind != kKindDocument) return;

  // The extraction directory of the settings, else one in the temporary directory.
  std::string target = session_.settings.pathExtract;
  if (target.empty()) target = S(QDir(QDir::tempPath()).filePath("kavornix"));
  CreateHostDirectory(target);
  std::string hostPath;
  const std::uint16_t node = entry.nodeIndex;
  if (!ExtractNode(image_, node, target, &hostPath)) {
    if (hostPath.empty()) hostPath = JoinPath(target, HostNameForEntry(entry.rawName.data(), entry.rawExt.data(),
                                                                       image_.codePage));
    MessageBoxFormat(ui_, kTxtErrorWritingFile, 0, Buttons::Ok, kind == kKindOther ? Icon::None : Icon::Error,
                     hostPath);
    return;
  }
  if (kind == kKindOther) {
    // The viewer's own command line, split into arguments, then the file: no shell.
    QStringList arguments = SplitViewerCommand(Q(session_.settings.defaultViewer));
    if (arguments.isEmpty()) return;
    const QString program = arguments.takeFirst();
    arguments << Q(hostPath);
    ui_.StartProgram(program, arguments);
  } else {
    ui_.OpenWithDesktop(Q(hostPath));
  }
}

void MainWindow::ChooseListFont() {
  QFont font = list_->font();
  if (!ui_.AskFont(font)) return;
  list_->SetListFont(font);
  FontDescription& d = session_.settings.font;
  d.faceName = S(font.family()).substr(0, 31);
  const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
  d.height = static_cast<std::int16_t>(-pixels);
  d.italic = font.italic() ? 1 : 0;
  d.weight = static_cast<std::int16_t>(font.weight());
  ReadIntlAndMeasure();
}

}  // namespace kvx::gui
