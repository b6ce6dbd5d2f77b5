// The batch assistant (160), and the list files handed to it by Open, a drop
// and the command line: the Batch dialog, then the run through the engine
// with the window's progress and questions.

#include "batch/RunBatch.h"
#include "floppy/DiskCommands.h"
#include "mainwindow/BatchDialog.h"
#include "mainwindow/MainWindow.h"

namespace kvx::gui {

MainWindow::ListOffer MainWindow::RunBatchAssistant(const QString& listFile) {
  if (!AskSaveIfModified()) return ListOffer::Cancelled;
  BatchSetup setup;
  BatchDialog dialog(ui_, this, session_.settings, {imageDirectory_, listDirectory_, injectDirectory_}, setup);
  // A list that names no image file closes the dialog before it shows.
  if (!listFile.isEmpty() && !dialog.LoadGivenList(listFile)) return ListOffer::NoImages;
  if (ui_.RunModal(dialog) != QDialog::Accepted) return ListOffer::Shown;

  // Every image of the run passes through the window's one image.
  EmptyImage();
  FollowNameSettings(*image_);
  BatchHooks hooks;
  hooks.refreshView = [this] { RefreshView(); };
  ApplyOutcome(RunBatch(ui_, *image_, setup, DriveTransfers(ui_, driveSystem_), hooks).image);
  RefreshView();
  return ListOffer::Shown;
}

}  // namespace kvx::gui
