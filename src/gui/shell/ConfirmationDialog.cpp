#include "shell/ConfirmationDialog.h"

#include "shell/CheckBindings.h"
#include "shell/DialogButtons.h"
#include "shell/Languages.h"
#include "shell/WindowHelpers.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace kvx::gui {

ConfirmationDialog::ConfirmationDialog(QWidget* owner, const Settings& settings) : QDialog(owner) {
  setObjectName("CONFIRMBOX");
  const DialogTexts* texts = CurrentLanguages().DialogWithFallback("CONFIRMBOX");
  if (texts) setWindowTitle(Q(texts->caption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CheckBoxGroup(this, texts, "group.inject", {2040, 2041, 2049}));
  layout->addWidget(CheckBoxGroup(this, texts, "group.extract", {2042, 2043, 2044, 2005}));
  for (int id : {2046, 2047, 2002}) AddCheckBox(this, layout, texts, id);
  layout->addWidget(DialogButtons(this, texts, kConfirmationHelpTopic));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  SetChecks(this, kConfirmationBindings, settings);
}

void ConfirmationDialog::Store(Settings& settings) const { StoreChecks(this, kConfirmationBindings, settings); }

}  // namespace kvx::gui
