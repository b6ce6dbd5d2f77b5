#include "shell/ScrollingDialog.h"

#include "shell/WindowHelpers.h"

#include <QDialogButtonBox>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kvx::gui {

ScrollingDialog::ScrollingDialog(QWidget* owner)
    : QDialog(owner), scroll_(new QScrollArea(this)), content_(new QWidget), body_(new QVBoxLayout(content_)) {
  body_->setContentsMargins(0, 0, 0, 0);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(content_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll_, 1);
}

void ScrollingDialog::SetButtons(QDialogButtonBox* buttons) { layout()->addWidget(buttons); }

void ScrollingDialog::showEvent(QShowEvent* event) {
  if (!sized_) {
    sized_ = true;
    // The whole of the controls, then as much of it as the screen takes.
    const QSize whole = sizeHint() - scroll_->sizeHint() + content_->sizeHint();
    resize(whole);
    FitOnScreen(this);
    // Cut short: the scroll bar takes its room beside the controls, not from them.
    if (height() < whole.height()) {
      resize(width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent), height());
      FitOnScreen(this);
    }
    CentreWindow(this);
  }
  QDialog::showEvent(event);
}

}  // namespace kvx::gui
