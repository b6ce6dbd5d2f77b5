#include "shell/QtUserInterface.h"

#include "shell/ProgressDialog.h"
#include "shell/SoundPlayer.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "shell/WindowHelpers.h"
#include "shell/YesAllNoCancelDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDrag>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace kvx::gui {

namespace {

QMessageBox::StandardButtons ButtonsFor(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

Answer AnswerFor(int button) {
  switch (button) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Ignore: return Answer::Ignore;
    default: return Answer::Cancel;
  }
}

QMessageBox::Icon IconFor(Icon icon) {
  switch (icon) {
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QtUserInterface::QtUserInterface() = default;
QtUserInterface::~QtUserInterface() = default;

Answer QtUserInterface::Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                                bool systemModal) {
  QMessageBox box(IconFor(icon), caption.empty() ? TextId(kTxtKavornix) : Q(caption), Q(text), ButtonsFor(buttons),
                  owner_);
  if (systemModal) box.setWindowModality(Qt::ApplicationModal);
  const int pressed = RunModal(box);
  return AnswerFor(pressed);
}

Answer QtUserInterface::AskYesAllNoCancel(const std::string& text, const std::string& caption) {
  YesAllNoCancelDialog dialog(owner_, Q(text), Q(caption));
  const int pressed = RunModal(dialog);
  switch (pressed) {
    case 6: return Answer::Yes;
    case 2131: return Answer::All;
    case 7: return Answer::No;
    default: return Answer::Cancel;
  }
}

void QtUserInterface::Beep() { QApplication::beep(); }

std::unique_ptr<ProgressView> QtUserInterface::OpenProgress(const ProgressRequest& request) {
  return std::make_unique<ProgressDialogView>(*this, request);
}

void QtUserInterface::PumpMessages() {
  if (CancelRequested()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtUserInterface::EnterBusyMode() {
  if (busyDepth_++ == 0 && host_) host_->EnterBusy();
}

void QtUserInterface::LeaveBusyMode() {
  if (busyDepth_ > 0 && --busyDepth_ == 0 && host_) host_->LeaveBusy();
}

void QtUserInterface::NotifyEvent(SoundEvent event, EventCall call) {
  if (!sounds_) return;
  const SoundEventInfo& info = EventInfo(event);
  const SoundEventSettings& chosen = (*sounds_)[static_cast<std::size_t>(event)];
  if (chosen.type == SoundEventSettings::Beep) {
    Beep();
  } else if (chosen.type == SoundEventSettings::PlayFile) {
    // The sounds of a transfer repeat until it ends; completion sounds play once.
    if (call == EventCall::Stop) Player().Stop();
    else Player().Play(Q(chosen.file), !info.hasMessage);
  }
  if (call == EventCall::Done && info.hasMessage && chosen.showMessage)
    Message(LoadText(info.messageText), LoadText(kTxtOperationCompleted), Buttons::Ok, Icon::None);
}

SoundPlayer& QtUserInterface::Player() {
  if (!player_) player_ = std::make_unique<MediaSoundPlayer>();
  return *player_;
}

QString QtUserInterface::AskOpenFileName(const QString& filter, const QString& directory, const QString& proposed) {
  QFileDialog dialog(owner_, QString(), directory, filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setDefaultSuffix("IMA");
  if (!proposed.isEmpty()) dialog.selectFile(proposed);
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString QtUserInterface::AskSaveFileName(const QString& filter, const QString& directory, const QString& proposed) {
  QFileDialog dialog(owner_, QString(), directory, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix("IMA");
  if (!proposed.isEmpty()) dialog.selectFile(proposed);
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

bool QtUserInterface::AskFont(QFont& font) {
  QFontDialog dialog(font, owner_);
  if (RunModal(dialog) != QDialog::Accepted) return false;
  font = dialog.selectedFont();
  return true;
}

int QtUserInterface::RunModal(QDialog& dialog) { return dialog.exec(); }

bool QtUserInterface::StartProgram(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

bool QtUserInterface::OpenWithDesktop(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

Qt::DropAction QtUserInterface::RunDrag(QDrag* drag) { return drag->exec(Qt::CopyAction, Qt::CopyAction); }

}  // namespace kvx::gui
