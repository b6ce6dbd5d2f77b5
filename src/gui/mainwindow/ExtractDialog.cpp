#include "mainwindow/ExtractDialog.h"

#include "shell/DialogButtons.h"
#include "shell/ExtractTargetBox.h"
#include "shell/Languages.h"
#include "shell/WindowHelpers.h"

#include <QVBoxLayout>

namespace kvx::gui {

ExtractDialog::ExtractDialog(QtUserInterface& ui, QWidget* owner, const Settings& settings) : QDialog(owner) {
  setObjectName("EXTRBOX");
  const DialogTexts* texts = CurrentLanguages().DialogWithFallback("EXTRBOX");
  if (texts) setWindowTitle(Q(texts->caption));
  target_ = new ExtractTargetBox(ui, this, texts);
  target_->Set(settings.pathExtract, settings.methExtr);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(target_);
  layout->addWidget(DialogButtons(this, texts));
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ExtractDialog::Store(Settings& settings) const { target_->Store(settings); }

}  // namespace kvx::gui
