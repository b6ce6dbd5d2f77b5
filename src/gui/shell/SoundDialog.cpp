#include "shell/SoundDialog.h"

#include "shell/DialogButtons.h"
#include "shell/Languages.h"
#include "shell/QtUserInterface.h"
#include "shell/SoundPlayer.h"
#include "shell/WindowHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace kvx::gui {

namespace {

// Control offsets within a group.
enum : int { kBeep = 0, kPlayFile = 1, kNone = 2, kFile = 3, kBrowse = 4, kMessage = 5, kTest = 6 };

int ControlFor(SoundEventSettings::Type type) {
  switch (type) {
    case SoundEventSettings::Beep: return kBeep;
    case SoundEventSettings::PlayFile: return kPlayFile;
    case SoundEventSettings::None: break;
  }
  return kNone;
}

}  // namespace

SoundDialog::SoundDialog(QtUserInterface& ui, QWidget* owner, const SoundSettings& sounds)
    : ScrollingDialog(owner), ui_(ui) {
  setObjectName("SOUNDNOTIF");
  const DialogTexts* texts = CurrentLanguages().DialogWithFallback("SOUNDNOTIF");
  if (texts) setWindowTitle(Q(texts->caption));
  QWidget* controls = bodyWidget();

  for (std::size_t i = 0; i < kSoundEventCount; ++i) {
    const SoundEventInfo& info = kSoundEvents[i];
    const int b = info.firstControl;
    auto* group = new QGroupBox(DialogText(texts, ("group." + std::to_string(b)).c_str()), controls);
    auto* grid = new QGridLayout(group);
    // Only the completion events have a beep; the dialog keeps one button chosen.
    choices_[i] = new QButtonGroup(group);
    int column = 0;
    for (int offset : {kBeep, kPlayFile, kNone}) {
      if (offset == kBeep && !info.hasMessage) continue;
      auto* radio = new QRadioButton(DialogText(texts, b + offset), group);
      radio->setObjectName(QString::number(b + offset));
      choices_[i]->addButton(radio, b + offset);
      grid->addWidget(radio, 0, column++);
    }
    files_[i] = new QLineEdit(group);
    files_[i]->setObjectName(QString::number(b + kFile));
    files_[i]->installEventFilter(this);
    grid->addWidget(files_[i], 1, 0, 1, 3);
    QPushButton* browse = DialogButton(group, texts, b + kBrowse);
    grid->addWidget(browse, 1, 3);
    if (info.hasMessage) {
      auto* message = new QCheckBox(DialogText(texts, b + kMessage), group);
      message->setObjectName(QString::number(b + kMessage));
      message->setChecked(sounds[i].showMessage);
      grid->addWidget(message, 2, 0, 1, 3);
    }
    QPushButton* test = DialogButton(group, texts, b + kTest);
    grid->addWidget(test, 2, 3);
    grid->setColumnStretch(2, 1);
    body()->addWidget(group);

    files_[i]->setText(Q(sounds[i].file));
    // A beep chosen in the settings for an event without one leaves none chosen.
    if (QAbstractButton* chosen = choices_[i]->button(b + ControlFor(sounds[i].type))) chosen->setChecked(true);
    connect(files_[i], &QLineEdit::textEdited, this, [this, i, b] { choices_[i]->button(b + kPlayFile)->setChecked(true); });
    connect(browse, &QPushButton::clicked, this, [this, i] { Browse(i); });
    connect(test, &QPushButton::clicked, this, [this, i] { Test(i); });
  }
  SetButtons(DialogButtons(this, texts, kSoundHelpTopic));
}

bool SoundDialog::eventFilter(QObject* watched, QEvent* event) {
  // The focus entering a file field chooses to play a file.
  if (event->type() == QEvent::FocusIn)
    for (std::size_t i = 0; i < kSoundEventCount; ++i)
      if (watched == files_[i]) choices_[i]->button(kSoundEvents[i].firstControl + kPlayFile)->setChecked(true);
  return ScrollingDialog::eventFilter(watched, event);
}

void SoundDialog::Browse(std::size_t index) {
  const QFileInfo current(files_[index]->text().trimmed());
  const QString start = current.isAbsolute() ? current.path() : QDir::homePath();
  const QString path =
      ui_.AskOpenFileName(SoundFileFilter(PlayableSoundFormats()), start, current.isAbsolute() ? current.filePath() : "");
  if (path.isEmpty()) return;
  files_[index]->setText(path);
  choices_[index]->button(kSoundEvents[index].firstControl + kPlayFile)->setChecked(true);
}

void SoundDialog::Test(std::size_t index) {
  const int b = kSoundEvents[index].firstControl;
  const int chosen = choices_[index]->checkedId();
  if (chosen == b + kBeep) ui_.Beep();
  else if (chosen == b + kPlayFile) ui_.Player().Play(files_[index]->text().trimmed(), false);
}

void SoundDialog::Store(SoundSettings& sounds) const {
  for (std::size_t i = 0; i < kSoundEventCount; ++i) {
    const SoundEventInfo& info = kSoundEvents[i];
    const int b = info.firstControl;
    const int chosen = choices_[i]->checkedId();
    if (chosen == b + kNone) sounds[i].type = SoundEventSettings::None;
    else if (chosen == b + kBeep) sounds[i].type = SoundEventSettings::Beep;
    else if (chosen == b + kPlayFile) sounds[i].type = SoundEventSettings::PlayFile;
    if (info.hasMessage) sounds[i].showMessage = findChild<QCheckBox*>(QString::number(b + kMessage))->isChecked();
    sounds[i].file = S(files_[i]->text().trimmed());
  }
}

}  // namespace kvx::gui
