// Preference (120) and Confirmation (156): the settings change only on OK,
// and a new language takes effect at once.

#include "mainwindow/MainWindow.h"
#include "shell/ConfirmationDialog.h"
#include "shell/Languages.h"
#include "shell/OptionsDialog.h"

namespace kvx::gui {

void MainWindow::ShowOptions() {
  OptionsDialog dialog(ui_, this, session_.settings);
  if (ui_.RunModal(dialog) != QDialog::Accepted) return;
  dialog.Store(session_.settings);
  image_.longNames = session_.settings.longNames;
  const std::size_t language = dialog.chosenLanguage();
  // A module that cannot be read leaves the language as it was.
  if (language != CurrentLanguages().Current() && CurrentLanguages().SelectLanguage(language)) ApplyLanguage();
}

void MainWindow::ShowConfirmation() {
  ConfirmationDialog dialog(this, session_.settings);
  if (ui_.RunModal(dialog) != QDialog::Accepted) return;
  dialog.Store(session_.settings);
}

}  // namespace kvx::gui
