#include "shell/NameDialog.h"

#include "shell/DialogButtons.h"
#include "shell/Languages.h"
#include "shell/WindowHelpers.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvx::gui {

NameDialog::NameDialog(QWidget* owner, const char* baseName, const Rule& rule, const QString& text)
    : QDialog(owner), edit_(new QLineEdit(this)) {
  setObjectName(baseName);
  const DialogTexts* texts = CurrentLanguages().DialogWithFallback(baseName);
  if (texts) setWindowTitle(Q(texts->caption));
  edit_->setObjectName(QString::number(rule.editId));
  edit_->setMaxLength(rule.maxLength);
  if (rule.label) edit_->setValidator(new LabelValidator(edit_));
  else if (rule.upperCase) edit_->setValidator(new UpperCaseValidator(edit_));
  edit_->setText(rule.upperCase ? text.toUpper() : text);
  edit_->selectAll();
  // Room for a long name, not for the longest host name.
  edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QString(std::min(rule.maxLength, 20) + 2, 'W')));

  auto* label = new QLabel(DialogText(texts, ("label." + std::to_string(rule.editId)).c_str()), this);
  label->setBuddy(edit_);
  auto* form = new QFormLayout;
  form->addRow(label, edit_);
  QDialogButtonBox* buttons = DialogButtons(this, texts);
  if (!rule.allowEmpty) {
    QPushButton* ok = buttons->findChild<QPushButton*>("1");
    auto update = [this, ok] { ok->setEnabled(!edit_->text().trimmed().isEmpty()); };
    connect(edit_, &QLineEdit::textChanged, this, update);
    update();
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString NameDialog::text() const { return edit_->text(); }

}  // namespace kvx::gui
