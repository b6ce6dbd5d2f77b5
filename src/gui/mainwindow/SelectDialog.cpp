#include "mainwindow/SelectDialog.h"

#include "shell/DialogButtons.h"
#include "shell/Languages.h"
#include "shell/WindowHelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvx::gui {

namespace {
constexpr int kPatternLength = 79;
}

SelectDialog::SelectDialog(QWidget* owner, Apply apply) : QDialog(owner), pattern_(new QLineEdit("*.*", this)) {
  setObjectName("SELECTBOX");
  const DialogTexts* texts = CurrentLanguages().DialogWithFallback("SELECTBOX");
  if (texts) setWindowTitle(Q(texts->caption));
  pattern_->setObjectName("603");
  pattern_->setMaxLength(kPatternLength);
  pattern_->selectAll();
  auto* label = new QLabel(DialogText(texts, "label.603"), this);
  label->setBuddy(pattern_);
  auto* form = new QFormLayout;
  form->addRow(label, pattern_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto button = [&](int id) {
    QPushButton* b = DialogButton(this, texts, id);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* select = button(601);
  select->setDefault(true);
  connect(select, &QPushButton::clicked, this, [this, apply] { apply(pattern_->text(), true); });
  connect(button(602), &QPushButton::clicked, this, [this, apply] { apply(pattern_->text(), false); });
  connect(button(2), &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kvx::gui
