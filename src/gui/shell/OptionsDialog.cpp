#include "shell/OptionsDialog.h"

#include "shell/CheckBindings.h"
#include "shell/DialogButtons.h"
#include "shell/ExtractTargetBox.h"
#include "shell/FileDialogs.h"
#include "shell/Languages.h"
#include "shell/TextIds.h"
#include "shell/WindowHelpers.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvx::gui {

namespace {
constexpr int kViewerLength = 254;
}

OptionsDialog::OptionsDialog(QtUserInterface& ui, QWidget* owner, const Settings& settings)
    : ScrollingDialog(owner) {
  setObjectName("PREFBOX");
  const DialogTexts* texts = CurrentLanguages().DialogWithFallback("PREFBOX");
  if (texts) setWindowTitle(Q(texts->caption));

  QWidget* controls = bodyWidget();
  QGroupBox* diskette = CheckBoxGroup(controls, texts, "group.diskette", {2000, 2001, 2003, 2006});
  QGroupBox* image = CheckBoxGroup(controls, texts, "group.image", {2009, 2004, 2007, 2008});
  auto* extract = new QGroupBox(DialogText(texts, "group.extract"), controls);
  target_ = new ExtractTargetBox(ui, extract, texts);
  (new QVBoxLayout(extract))->addWidget(target_);

  viewer_ = new QLineEdit(controls);
  viewer_->setObjectName("661");
  viewer_->setMaxLength(kViewerLength);
  auto* viewerLabel = new QLabel(DialogText(texts, "label.661"), controls);
  viewerLabel->setBuddy(viewer_);
  QPushButton* browse = DialogButton(controls, texts, 662);
  connect(browse, &QPushButton::clicked, this, [this, &ui] {
    const QFileInfo current(viewer_->text().trimmed());
    const QString start = current.isAbsolute() ? current.path() : QStringLiteral("/usr/bin");
    const QString program = AskProgram(ui, TextId(kTxtBrowse), start);
    if (!program.isEmpty()) viewer_->setText(program);
  });

  languages_ = new QComboBox(controls);
  languages_->setObjectName("665");
  const Languages& all = CurrentLanguages();
  for (std::size_t i = 0; i < all.Count(); ++i) languages_->addItem(Q(all.At(i).displayName));
  languages_->setCurrentIndex(static_cast<int>(all.Current()));
  auto* languageLabel = new QLabel(DialogText(texts, "label.665"), controls);
  languageLabel->setBuddy(languages_);

  auto* rows = new QGridLayout;
  rows->addWidget(viewerLabel, 0, 0);
  rows->addWidget(viewer_, 0, 1);
  rows->addWidget(browse, 0, 2);
  rows->addWidget(languageLabel, 1, 0);
  rows->addWidget(languages_, 1, 1);
  rows->setColumnStretch(1, 1);

  body()->addWidget(diskette);
  body()->addWidget(image);
  body()->addWidget(extract);
  body()->addLayout(rows);
  SetButtons(DialogButtons(this, texts, kOptionsHelpTopic));

  target_->Set(settings.pathExtract, settings.methExtr);
  viewer_->setText(Q(settings.defaultViewer));
  SetChecks(this, kOptionsBindings, settings);
}

void OptionsDialog::Store(Settings& settings) const {
  target_->Store(settings);
  settings.defaultViewer = S(viewer_->text().trimmed());
  StoreChecks(this, kOptionsBindings, settings);
}

std::size_t OptionsDialog::chosenLanguage() const {
  return languages_->currentIndex() < 0 ? CurrentLanguages().Current()
                                        : static_cast<std::size_t>(languages_->currentIndex());
}

}  // namespace kvx::gui
