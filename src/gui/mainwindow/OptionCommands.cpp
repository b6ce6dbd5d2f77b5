// Preference (120), Confirmation (156) and Sound and notification (164): the
// settings change only on OK, and a new language takes effect at once.

#include "mainwindow/MainWindow.h"
#include "shell/ConfirmationDialog.h"
#include "shell/Languages.h"
#include "shell/OptionsDialog.h"
#include "shell/SoundDialog.h"

namespace kvx::gui {

void MainWindow::ShowOptions() {
  OptionsDialog dialog(ui_, this, session_.settings);
  if (ui_.RunModal(dialog) != QDialog::Accepted) return;
  dialog.Store(session_.settings);
  FollowNameSettings(*image_);
  const std::size_t language = dialog.chosenLanguage();
  // A module that cannot be read leaves the language as it was.
  if (language != CurrentLanguages().Current() && CurrentLanguages().SelectLanguage(language)) ApplyLanguage();
}

void MainWindow::ShowConfirmation() {
  ConfirmationDialog dialog(this, session_.settings);
  if (ui_.RunModal(dialog) != QDialog::Accepted) return;
  dialog.Store(session_.settings);
}

void MainWindow::ShowSounds() {
  SoundDialog dialog(ui_, this, session_.settings.sounds);
  if (ui_.RunModal(dialog) != QDialog::Accepted) return;
  dialog.Store(session_.settings.sounds);
}

}  // namespace kvx::gui
