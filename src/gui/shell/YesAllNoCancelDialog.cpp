#include "shell/YesAllNoCancelDialog.h"

#include "shell/Languages.h"
#include "shell/WindowHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kvx::gui {

YesAllNoCancelDialog::YesAllNoCancelDialog(QWidget* owner, const QString& text, const QString& caption)
    : QDialog(owner) {
  const DialogTexts* texts = CurrentLanguages().Dialog("YESNOCANCALL");
  setObjectName("YESNOCANCALL");
  setWindowTitle(caption.isEmpty() && texts ? Q(texts->caption) : caption);

  auto* icon = new QLabel(this);
  icon->setObjectName("2132");
  const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(side, side));
  auto* message = new QLabel(text, this);
  message->setObjectName("310");
  message->setWordWrap(true);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addWidget(message, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (int id : {6, 2131, 7, 2}) {
    auto* button = new QPushButton(DialogText(texts, id), this);
    button->setObjectName(QString::number(id));
    if (id == 6) button->setDefault(true);
    connect(button, &QPushButton::clicked, this, [this, id] { done(id); });
    buttons->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

void YesAllNoCancelDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreWindow(this);
}

}  // namespace kvx::gui
