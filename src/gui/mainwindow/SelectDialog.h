#pragma once
// The Select dialog (SELECTBOX): a pattern (edit 603, "*.*" at first) applied
// to the file list by Select (601) or Deselect (602) as often as wished,
// until Close (2).

#include <QDialog>

#include <functional>

class QLineEdit;

namespace kvx::gui {

class SelectDialog : public QDialog {
  Q_OBJECT

public:
  // Called with the pattern and true for Select, false for Deselect.
  using Apply = std::function<void(const QString& pattern, bool select)>;
  SelectDialog(QWidget* owner, Apply apply);
  QLineEdit* patternEdit() const { return pattern_; }

private:
  QLineEdit* pattern_;
};

}  // namespace kvx::gui
