#include "shell/DialogButtons.h"

#include "shell/HelpViewer.h"
#include "shell/WindowHelpers.h"

#include <QPushButton>

namespace kvx::gui {

QDialogButtonBox* DialogButtons(QDialog* dialog, const DialogTexts* texts, std::optional<int> helpTopic) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(DialogText(texts, 1), QDialogButtonBox::AcceptRole);
  ok->setObjectName("1");
  ok->setDefault(true);
  buttons->addButton(DialogText(texts, 2), QDialogButtonBox::RejectRole)->setObjectName("2");
  if (helpTopic) {
    QPushButton* help = buttons->addButton(DialogText(texts, 2073), QDialogButtonBox::HelpRole);
    help->setObjectName("2073");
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
