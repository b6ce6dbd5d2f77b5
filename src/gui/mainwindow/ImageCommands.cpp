// The File menu's image commands: New, Open, Save, Save as, Close image and
// the recently used files.

#include "batch/ListFileOffer.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "mainwindow/Commands.h"
#include "mainwindow/FormatDialog.h"
#include "mainwindow/MainWindow.h"
#include "shell/IncrementFileName.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kvx::gui {

namespace {

// The full path as the host expands it; duplicates are found by canonical path.
QString FullPath(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Why a file cannot be read ("" when it can).
std::string ReadProblem(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  char byte = 0;
  const bool readable = ::read(fd, &byte, 1) >= 0;
  const int error = errno;
  ::close(fd);
  return readable ? std::string() : std::strerror(error);
}

}  // namespace

Status MainWindow::LoadInto(const QString& path) {
  WaitCursor wait;
  FollowNameSettings(*image_);
  ImageFileFacts facts;
  Status loaded = LoadImageFile(ui_, S(path), [this] { RefreshView(); }, *image_, &facts);
  const std::vector<ImageContainer>& containers = facts.containers;
  namedFileWritable_ = containers.empty() || (containers == std::vector{ImageContainer::ImageDisk} &&
                                              FormatForFileName(S(path)) == ImageFileFormat::ImageDisk);
  if (image_->imagePresent) labelBox_->setEnabled(true);
  else RefreshView();
  return loaded;
}

void MainWindow::NewImage() {
  if (!AskSaveIfModified()) return;
  FormatDialog dialog(this, session_.settings.onlyStdFmt);
  const int row = ui_.RunModal(dialog) == QDialog::Accepted ? dialog.ChosenRow() : FormatDialog::kNoFormat;
  if (row == FormatDialog::kNoFormat) return;
  image_->Clear();
  FollowNameSettings(*image_);
  const bool created = CreateEmptyImage(*image_, static_cast<std::size_t>(row));
  if (created) ++session_.run.created;
  modified_ = false;
  savedCount_ = writtenCount_ = 0;
  if (created) {
    SetImageName(QString(""));
    AdaptDriveToImage();
  } else {
    image_->Clear();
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
  OpenFile(path, true);
}

void MainWindow::OpenFile(const QString& path, bool offerAsList) {
  const Status loaded = LoadInto(path);
  modified_ = false;
  savedCount_ = writtenCount_ = 0;
  if (loaded) {
    SetImageName(FullPath(path));
    AdaptDriveToImage();
    return;
  }
  image_->Clear();
  SetImageName(std::nullopt);
  RefreshView();
  // A small file may be an image list for the batch assistant.
  if (offerAsList && OfferAsListFile(S(path)) && RunBatchAssistant(path) != ListOffer::NoImages) return;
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
  const std::string name = S(path);
  if (!QFileInfo::exists(path)) {
    MessageBoxFormat(ui_, kTxtFileDoesNotExist, 0, Buttons::Ok, Icon::Error, name);
    return;
  }
  if (const std::string problem = ReadProblem(name); !problem.empty()) {
    ui_.Message(FormatTextId(kTxtErrorReadingFile, {name}) + "\n" + problem, "", Buttons::Ok, Icon::Error);
    return;
  }
  // A readable file that is not an image is meant for the batch assistant as a list.
  if (RunBatchAssistant(path) == ListOffer::NoImages)
    MessageBoxFormat(ui_, kTxtErrorReadingFile, 0, Buttons::Ok, Icon::Error, name);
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
  if (!ConfirmDamagedImage(ui_, *image_, S(path))) return false;
  Status saved;
  {
    WaitCursor wait;
    saved = SaveImageFile(ui_, S(path), session_.settings.truncIma, *image_, true, FormatForFileName(S(path)));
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

}  // namespace kvx::gui
