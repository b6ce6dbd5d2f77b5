#pragma once
// The Options dialog (PREFBOX): the floppy and image switches of its binding
// table, the extraction path and method, the default viewer and the
// language. Nothing changes before OK; the caller then stores the dialog.

#include "shell/Settings.h"

#include "shell/ScrollingDialog.h"

#include <cstddef>

class QComboBox;
class QLineEdit;

namespace kvx::gui {

class ExtractTargetBox;
class QtUserInterface;

class OptionsDialog : public ScrollingDialog {
  Q_OBJECT

public:
  OptionsDialog(QtUserInterface& ui, QWidget* owner, const Settings& settings);
  // Everything but the language into the settings.
  void Store(Settings& settings) const;
  // The language chosen in the list (its index in the language list).
  std::size_t chosenLanguage() const;

  ExtractTargetBox* target() const { return target_; }
  QLineEdit* viewerEdit() const { return viewer_; }
  QComboBox* languageList() const { return languages_; }

private:
  ExtractTargetBox* target_ = nullptr;
  QLineEdit* viewer_ = nullptr;
  QComboBox* languages_ = nullptr;
};

// The help topic of the Options dialog.
inline constexpr int kOptionsHelpTopic = 34;

}  // namespace kvx::gui
