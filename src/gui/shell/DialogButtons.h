#pragma once
// Push buttons named by their control numbers, and the button row most
// dialogs end with: OK (1, the default), Cancel (2) and, for dialogs that
// have one, Help (2073) opening a topic of the help.

#include <QDialogButtonBox>
#include <QPushButton>

#include <optional>

namespace kvx {
struct DialogTexts;
}

namespace kvx::gui {

// A button with the dialog's text for control `id`, named by the number.
QPushButton* DialogButton(QWidget* parent, const DialogTexts* texts, int id);

QDialogButtonBox* DialogButtons(QDialog* dialog, const DialogTexts* texts, std::optional<int> helpTopic = {});

}  // namespace kvx::gui
