#include "shell/ProgressDialog.h"

#include "shell/DialogUnits.h"
#include "shell/Gauge.h"
#include "shell/Languages.h"
#include "shell/QtUserInterface.h"
#include "shell/WindowHelpers.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace kvx::gui {

namespace {
constexpr int kFileLine = 313;
constexpr int kGaugeId = 306;
}  // namespace

ProgressDialog::ProgressDialog(QtUserInterface& ui, const ProgressRequest& request)
    : QDialog(ui.owner(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui_(ui), kind_(request.kind) {
  const bool disk = kind_ == ProgressKind::Disk;
  const DialogTexts* texts = CurrentLanguages().Dialog(disk ? "DISK" : "FILEJAUGETEMP");
  setObjectName(disk ? "DISK" : "FILEJAUGETEMP");
  setWindowTitle(!request.caption.empty() ? Q(request.caption) : texts ? Q(texts->caption) : QString());
  setModal(false);

  const DialogUnits du(this);
  auto line = [&](int control, int x, int y) {
    auto* label = new QLabel(DialogText(texts, control), this);
    label->setObjectName(QString::number(control));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(du.Rect(x, y, 126, 10));
    lines_[control] = label;
  };
  gauge_ = new Gauge(this, ui.threeD());
  gauge_->setObjectName(QString::number(kGaugeId));
  gauge_->SetColour(QColor(request.colour.red, request.colour.green, request.colour.blue));
  if (disk) {
    setFixedSize(du.Size(130, 92));
    line(303, 2, 5);
    line(310, 2, 15);
    line(311, 2, 25);
    line(312, 2, 35);
    gauge_->setGeometry(du.Rect(25, 55, 80, 13));
    cancel_ = new QPushButton(DialogText(texts, 2), this);
    cancel_->setObjectName("2");
    cancel_->setDefault(true);
    cancel_->setGeometry(du.Rect(43, 73, 44, 14));
    connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::Cancel);
  } else {
    setFixedSize(du.Size(130, 55));
    line(kFileLine, 2, 15);
    gauge_->setGeometry(du.Rect(25, 35, 80, 13));
  }

  // The owner shows the busy cursor; the dialog keeps the arrow for its button.
  if (QWidget* owner = ui.owner()) {
    busyCursorOwner_ = owner;
    owner->setCursor(Qt::WaitCursor);
  }
  ui_.activeProgress = this;
  ui_.openProgress = this;
}

ProgressDialog::~ProgressDialog() {
  if (busyCursorOwner_) busyCursorOwner_->unsetCursor();
  if (ui_.activeProgress == this) ui_.activeProgress = nullptr;
  if (ui_.openProgress == this) ui_.openProgress = nullptr;
}

QString ProgressDialog::LineText(int control) const {
  const auto it = lines_.find(control);
  return it == lines_.end() ? QString() : it->second->text();
}

void ProgressDialog::SetLineText(int control, const QString& text) {
  const auto it = lines_.find(control);
  if (it != lines_.end()) it->second->setText(text);
}

void ProgressDialog::TakeFocus() {
  activateWindow();
  if (cancel_) cancel_->setFocus();
  else setFocus();
}

void ProgressDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreWindow(this);
}

void ProgressDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      // Enter and Escape cancel a disk operation; file operations cannot be cancelled.
      if (kind_ == ProgressKind::Disk) Cancel();
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void ProgressDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

void ProgressDialog::Cancel() {
  ui_.RequestCancel();
  if (ui_.activeProgress == this) ui_.activeProgress = nullptr;
}

ProgressDialogView::ProgressDialogView(QtUserInterface& ui, const ProgressRequest& request)
    : ui_(ui), dialog_(new ProgressDialog(ui, request)) {
  if (BusyHost* host = ui_.busyHost()) host->ShowIconProgress(0);
  const bool minimised = ui_.busyHost() && ui_.busyHost()->OwnerMinimised();
  if (!minimised) dialog_->show();
}

ProgressDialogView::~ProgressDialogView() { delete dialog_.data(); }

void ProgressDialogView::ShowValue(std::uint32_t percent) {
  if (dialog_) dialog_->gauge()->SetValue(percent);
  if (BusyHost* host = ui_.busyHost()) host->ShowIconProgress(percent);
}

void ProgressDialogView::ShowFileText(const std::string& text) {
  if (dialog_) dialog_->SetLineText(kFileLine, Q(text));
}

void ProgressDialogView::ShowLine(ProgressLine line, const std::string& text) {
  if (dialog_) dialog_->SetLineText(static_cast<int>(line), Q(text));
}

}  // namespace kvx::gui
