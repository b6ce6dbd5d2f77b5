#pragma once
// The four-button question (YESNOCANCALL): Yes, All, No, Cancel; the dialog
// ends with the number of the button pressed (6, 2131, 7 or 2).

#include <QDialog>

namespace kvx::gui {

class YesAllNoCancelDialog : public QDialog {
  Q_OBJECT

public:
  YesAllNoCancelDialog(QWidget* owner, const QString& text, const QString& caption);

protected:
  void showEvent(QShowEvent* event) override;
  void reject() override { done(2); }
};

}  // namespace kvx::gui
