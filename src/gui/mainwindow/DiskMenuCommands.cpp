// The floppy commands (Read disk, Write disk, Format and write disk, Compare
// disk, on the current drive) and the commands that rebuild the image
// (Change format, Defragment). The engine says what became of the image;
// the window keeps its name, flag and counts.

#include "floppy/DiskCommands.h"
#include "image/ConvertImage.h"
#include "imagefile/ImageFile.h"
#include "mainwindow/FormatDialog.h"
#include "mainwindow/MainWindow.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"

namespace kvx::gui {

void MainWindow::ApplyOutcome(HeldImage outcome) {
  switch (outcome) {
    case HeldImage::Unchanged: return;
    case HeldImage::FromFloppy:
      ++session_.run.read;
      modified_ = true;
      savedCount_ = writtenCount_ = 0;
      namedFileWritable_ = true;
      SetImageName(QString(""));
      return;
    case HeldImage::OnFloppy:
      ++session_.run.written;
      ++writtenCount_;
      modified_ = false;
      UpdateTitle();
      return;
    case HeldImage::Emptied:
      modified_ = false;
      savedCount_ = writtenCount_ = 0;
      SetImageName(std::nullopt);
      return;
  }
}

void MainWindow::ReadFloppy() {
  if (!AskSaveIfModified()) return;
  // While the disk is read the window holds no image.
  EmptyImage();
  FollowNameSettings(*image_);
  ApplyOutcome(
      ReadDiskCommand(ui_, driveSystem_, session_.settings.floppy, *image_, [this] { RefreshView(); }).image);
  // The label box follows the image now complete.
  RefreshView();
}

void MainWindow::WriteFloppy(bool format) {
  if (!RequireOpenImage() || !ConfirmDamagedImage(ui_, *image_, S(imageName_))) return;
  ApplyOutcome(WriteDiskCommand(ui_, driveSystem_, session_.settings.floppy, format, *image_).image);
}

void MainWindow::CompareFloppy() {
  if (!RequireOpenImage()) return;
  ApplyOutcome(CompareDiskCommand(ui_, driveSystem_, session_.settings.floppy, *image_).image);
}

void MainWindow::ChangeFormat() {
  if (!RequireOpenImage()) return;
  FormatDialog dialog(this, session_.settings.onlyStdFmt);
  dialog.setWindowTitle(TextId(kTxtChangeFormat));
  if (ui_.RunModal(dialog) != QDialog::Accepted || dialog.ChosenRow() == FormatDialog::kNoFormat) return;
  Rebuild(true, static_cast<std::size_t>(dialog.ChosenRow()));
}

void MainWindow::Rebuild(bool change, std::size_t row) {
  auto rebuilt = std::make_unique<ImageStore>(&ui_);
  rebuilt->codePage = image_->codePage;
  rebuilt->longNames = image_->longNames;
  Status converted;
  {
    WaitCursor wait;
    converted = ConvertImage(*image_, *rebuilt, change, row);
  }
  if (converted) {
    // The rebuilt image takes the old one's place, and its name.
    image_ = std::move(rebuilt);
    modified_ = true;
    savedCount_ = writtenCount_ = 0;
    UpdateTitle();
    AdaptDriveToImage();
  } else {
    ui_.Message(Explain(LoadText(kTxtCannotChangeFormat), converted), "", Buttons::Ok, Icon::None);
  }
  RefreshView();
}

}  // namespace kvx::gui
