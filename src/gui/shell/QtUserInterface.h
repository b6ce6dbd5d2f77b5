#pragma once
// The port carried out with Qt: message boxes, the four-button question,
// progress dialogs, the event pump and busy mode. The questions only the
// window asks (file names, modal dialogs, starting programs) are virtual too,
// so a test can answer them.

#include "shell/SoundEvents.h"
#include "ui/UserInterface.h"

#include <QString>
#include <QStringList>

class QDialog;
class QDrag;
class QFont;
class QWidget;

namespace kvx::gui {

class ProgressDialog;
class SoundPlayer;

// The main window's side of busy mode and of progress in its icon.
class BusyHost {
public:
  virtual ~BusyHost() = default;
  virtual void EnterBusy() = 0;
  virtual void LeaveBusy() = 0;
  // A shown progress value (the minimised window shows it).
  virtual void ShowIconProgress(std::uint32_t value) = 0;
  virtual bool OwnerMinimised() const = 0;
};

class QtUserInterface : public UserInterface {
public:
  QtUserInterface();
  ~QtUserInterface() override;

  void SetOwner(QWidget* owner) { owner_ = owner; }
  QWidget* owner() const { return owner_; }
  void SetBusyHost(BusyHost* host) { host_ = host; }
  BusyHost* busyHost() const { return host_; }
  // The gauge's sunken look (the USECTL3D setting).
  void SetThreeD(bool on) { threeD_ = on; }
  bool threeD() const { return threeD_; }

  Answer Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                 bool systemModal = false) override;
  Answer AskYesAllNoCancel(const std::string& text, const std::string& caption) override;
  void Beep() override;
  std::unique_ptr<ProgressView> OpenProgress(const ProgressRequest& request) override;
  void PumpMessages() override;
  void EnterBusyMode() override;
  void LeaveBusyMode() override;
  // The sound and message chosen for the event in the settings given.
  void NotifyEvent(SoundEvent event, EventCall call) override;

  // The sound choices NotifyEvent follows (none: silent).
  void SetSoundSettings(const SoundSettings* sounds) { sounds_ = sounds; }
  // The player of the notification sounds: Qt Multimedia's, made when first needed.
  virtual SoundPlayer& Player();

  // Empty when cancelled.
  virtual QString AskOpenFileName(const QString& filter, const QString& directory, const QString& proposed);
  virtual QString AskSaveFileName(const QString& filter, const QString& directory, const QString& proposed);
  // The font dialog; false when cancelled.
  virtual bool AskFont(QFont& font);
  // Runs a modal dialog; returns its result code.
  virtual int RunModal(QDialog& dialog);
  // Starts a program without a shell.
  virtual bool StartProgram(const QString& program, const QStringList& arguments);
  // The desktop's open action for a file.
  virtual bool OpenWithDesktop(const QString& path);
  // Runs a drag out of the window, offering a copy; the action the target took.
  virtual Qt::DropAction RunDrag(QDrag* drag);

  // The progress dialog the pump serves, if any.
  ProgressDialog* activeProgress = nullptr;
  // The progress dialog of the running operation, if any.
  ProgressDialog* openProgress = nullptr;
  int busyDepth() const { return busyDepth_; }

private:
  QWidget* owner_ = nullptr;
  BusyHost* host_ = nullptr;
  bool threeD_ = true;
  int busyDepth_ = 0;
  const SoundSettings* sounds_ = nullptr;
  std::unique_ptr<SoundPlayer> player_;
};

}  // namespace kvx::gui
