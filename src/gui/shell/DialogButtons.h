#pragma once
// The button row most dialogs end with: OK (1, the default), Cancel (2) and,
// for dialogs that have one, Help (2073) opening a topic of the help.

#include <QDialogButtonBox>

#include <optional>

namespace kvx {
struct DialogTexts;
}

namespace kvx::gui {

QDialogButtonBox* DialogButtons(QDialog* dialog, const DialogTexts* texts, std::optional<int> helpTopic = {});

}  // namespace kvx::gui
