#pragma once
// The two progress dialogs: FILEJAUGETEMP (a file line and the gauge) and
// DISK (drive and phase lines, the gauge and a Cancel button).

#include "ui/UserInterface.h"

#include <QDialog>
#include <QPointer>

#include <map>

class QLabel;
class QPushButton;

namespace kvx::gui {

class Gauge;
class QtUserInterface;

class ProgressDialog : public QDialog {
  Q_OBJECT

public:
  ProgressDialog(QtUserInterface& ui, const ProgressRequest& request);
  ~ProgressDialog() override;

  Gauge* gauge() const { return gauge_; }
  ProgressKind kind() const { return kind_; }
  // The text of line 303, 310-312 or 313 ("" when the dialog has none).
  QString LineText(int control) const;
  void SetLineText(int control, const QString& text);
  // Takes the keyboard focus (after a restore of the main window).
  void TakeFocus();

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void Cancel();

  QtUserInterface& ui_;
  ProgressKind kind_;
  Gauge* gauge_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::map<int, QLabel*> lines_;
  QPointer<QWidget> busyCursorOwner_;
};

// The port's view of one open progress dialog; destroying it closes the dialog.
class ProgressDialogView : public ProgressView {
public:
  ProgressDialogView(QtUserInterface& ui, const ProgressRequest& request);
  ~ProgressDialogView() override;
  void ShowValue(std::uint32_t percent) override;
  void ShowFileText(const std::string& text) override;
  void ShowLine(ProgressLine line, const std::string& text) override;

private:
  QtUserInterface& ui_;
  QPointer<ProgressDialog> dialog_;
};

}  // namespace kvx::gui
