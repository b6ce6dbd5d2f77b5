#pragma once
// The Confirmation dialog (CONFIRMBOX): which questions the program asks,
// check boxes of its binding table. The caller stores the dialog after OK.

#include "shell/Settings.h"

#include "shell/ScrollingDialog.h"

namespace kvx::gui {

class ConfirmationDialog : public ScrollingDialog {
  Q_OBJECT

public:
  ConfirmationDialog(QWidget* owner, const Settings& settings);
  void Store(Settings& settings) const;
};

// The help topic of the Confirmation dialog.
inline constexpr int kConfirmationHelpTopic = 33;

}  // namespace kvx::gui
