#pragma once
// Where extracted files go and how directories are treated, as the Extract
// and Options dialogs both show it: the path (edit 610) with Browse... (655)
// opening the directory picker, and the three method buttons 651-653.

#include "shell/Settings.h"

#include <QWidget>

#include <optional>

class QButtonGroup;
class QLineEdit;

namespace kvx {
struct DialogTexts;
}

namespace kvx::gui {

class QtUserInterface;

class ExtractTargetBox : public QWidget {
  Q_OBJECT

public:
  ExtractTargetBox(QtUserInterface& ui, QWidget* parent, const DialogTexts* texts);
  void Set(const std::string& path, ExtractMethod method);
  // The typed path; a relative one is taken from the home directory.
  std::string path() const;
  // The chosen button; none when no button is chosen.
  std::optional<ExtractMethod> method() const;
  // Puts the path and method into the settings (the method only when chosen).
  void Store(Settings& settings) const;
  QLineEdit* pathEdit() const { return path_; }

private:
  QtUserInterface& ui_;
  QLineEdit* path_;
  QButtonGroup* methods_;
};

}  // namespace kvx::gui
