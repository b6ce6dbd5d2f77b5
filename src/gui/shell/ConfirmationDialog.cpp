#include "shell/ConfirmationDialog.h"

#include "shell/CheckBindings.h"
#include "shell/DialogButtons.h"
#include "shell/Languages.h"
#include "shell/WindowHelpers.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace kvx::gui {

ConfirmationDialog::ConfirmationDialog(QWidget* owner, const Settings& settings) : ScrollingDialog(owner) {
  setObjectName("CONFIRMBOX");
  const DialogTexts* texts = CurrentLanguages().DialogWithFallback("CONFIRMBOX");
  if (texts) setWindowTitle(Q(texts->caption));
  QWidget* controls = bodyWidget();
  body()->addWidget(CheckBoxGroup(controls, texts, "group.inject", {2040, 2041, 2049}));
  body()->addWidget(CheckBoxGroup(controls, texts, "group.extract", {2042, 2043, 2044, 2005}));
  for (int id : {2046, 2047, 2002}) AddCheckBox(controls, body(), texts, id);
  SetButtons(DialogButtons(this, texts, kConfirmationHelpTopic));
  SetChecks(this, kConfirmationBindings, settings);
}

void ConfirmationDialog::Store(Settings& settings) const { StoreChecks(this, kConfirmationBindings, settings); }

}  // namespace kvx::gui
