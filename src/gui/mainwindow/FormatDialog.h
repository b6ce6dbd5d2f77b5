#pragma once
// The format choice of New: BOXSTDCHFMT (the eight standard formats) or
// BOXCHFMT (standard and non-standard), radio buttons 500 + format row.

#include <QDialog>

#include <cstddef>
#include <optional>

class QButtonGroup;

namespace kvx::gui {

class FormatDialog : public QDialog {
  Q_OBJECT

public:
  static constexpr int kNoFormat = 4095;
  FormatDialog(QWidget* owner, bool standardOnly);
  // The row of the first chosen button, or kNoFormat.
  int ChosenRow() const;

private:
  QButtonGroup* group_;
};

}  // namespace kvx::gui
