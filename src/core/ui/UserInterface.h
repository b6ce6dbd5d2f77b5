#pragma once
// The one port through which the engine talks to the person using it.
// The window and the command-line tool each implement it; tests script it.

#include "shell/SoundEvents.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kvx {

// Button sets of a message box.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

enum class Icon { None, Error, Warning, Question, Information };

// Answers carry the button numbers of the dialogs (All is button 2131).
enum class Answer : int {
  Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, All = 2131
};

// The two progress dialog layouts: file operations and disk operations.
enum class ProgressKind { File, Disk };

// Control numbers of the disk dialog's lines.
enum class ProgressLine : int { Drive = 303, Format = 310, Transfer = 311, Verify = 312 };

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
};

struct ProgressRequest {
  ProgressKind kind = ProgressKind::File;
  std::string caption;    // empty: the layout's own caption
  Rgb colour;             // gauge bar colour
  std::string fileText;   // initial file line, empty for none
};

// What a front end shows for one open progress dialog. Destroying it closes
// the dialog. Throttling is done before these calls (ProgressBox).
class ProgressView {
public:
  virtual ~ProgressView() = default;
  virtual void ShowValue(std::uint32_t percent) = 0;
  virtual void ShowFileText(const std::string& text) = 0;
  virtual void ShowLine(ProgressLine line, const std::string& text) = 0;
};

class UserInterface {
public:
  virtual ~UserInterface() = default;

  // A message box. An empty caption means the default error caption.
  virtual Answer Message(const std::string& text, const std::string& caption,
                         Buttons buttons, Icon icon, bool systemModal = false) = 0;
  // The four-button question: Yes, All, No or Cancel.
  virtual Answer AskYesAllNoCancel(const std::string& text, const std::string& caption) = 0;
  virtual void Beep() = 0;

  virtual std::unique_ptr<ProgressView> OpenProgress(const ProgressRequest& request) = 0;
  // Lets pending events through between units of work.
  virtual void PumpMessages() = 0;

  virtual void EnterBusyMode() = 0;
  virtual void LeaveBusyMode() = 0;

  // The sound (and, for completion events, the message) of a notification
  // event: Start when a transfer begins, Stop when it ends, Done after an
  // operation has finished. Front ends without sound ignore it.
  enum class EventCall { Start, Stop, Done };
  virtual void NotifyEvent(SoundEvent event, EventCall call) {
    (void)event;
    (void)call;
  }

  // Set when the person cancels a disk operation; disk loops test it.
  bool cancelRequested = false;
};

// Busy mode for the length of a scope.
class BusyMode {
public:
  explicit BusyMode(UserInterface& ui) : ui_(ui) { ui_.EnterBusyMode(); }
  ~BusyMode() { ui_.LeaveBusyMode(); }
  BusyMode(const BusyMode&) = delete;
  BusyMode& operator=(const BusyMode&) = delete;

private:
  UserInterface& ui_;
};

}  // namespace kvx
