// About (117) and Image information (165).

#include "mainwindow/InfoDialogs.h"
#include "mainwindow/MainWindow.h"

namespace kvx::gui {

void MainWindow::ShowAbout() {
  AboutDialog dialog(this, intl_.thousands);
  ui_.RunModal(dialog);
}

void MainWindow::ShowSplashOrInfo(bool info) {
  // Filling the totals folds the run into the statistics and saves them.
  const Statistics totals = UpdateStatistics(session_.profile, session_.run, HostSystem());
  if (info) {
    ImageInfoDialog dialog(this, totals, *image_, {savedCount_, writtenCount_}, intl_.thousands);
    ui_.RunModal(dialog);
  } else {
    SplashDialog dialog(this, totals);
    ui_.RunModal(dialog);
  }
}

}  // namespace kvx::gui
