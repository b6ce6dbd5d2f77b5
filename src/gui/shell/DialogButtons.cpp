#include "shell/DialogButtons.h"

#include "shell/HelpViewer.h"
#include "shell/WindowHelpers.h"


namespace kvx::gui {

QPushButton* DialogButton(QWidget* parent, const DialogTexts* texts, int id) {
  auto* button = new QPushButton(DialogText(texts, id), parent);
  button->setObjectName(QString::number(id));
  return button;
}

QDialogButtonBox* DialogButtons(QDialog* dialog, const DialogTexts* texts, std::optional<int> helpTopic) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = DialogButton(buttons, texts, 1);
  ok->setDefault(true);
  buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(DialogButton(buttons, texts, 2), QDialogButtonBox::RejectRole);
  if (helpTopic) {
    QPushButton* help = DialogButton(buttons, texts, 2073);
    buttons->addButton(help, QDialogButtonBox::HelpRole);
    const int topic = *helpTopic;
    QObject::connect(help, &QPushButton::clicked, dialog, [dialog, topic] {
      HelpViewer::Show(dialog->parentWidget() ? dialog->parentWidget() : dialog, topic);
    });
  }
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace kvx::gui
