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

// The questions the engine asks, one kind each, with the facts a front end
// needs to answer it. `text` and `caption` are what the window shows.
struct Question {
  std::string text;
  std::string caption;
  Icon icon = Icon::Question;
};

// A file would replace another of the same name: in the image (injection) or
// on the host (extraction, a saved image, a list file).
struct ReplaceQuestion : Question {
  std::string file;       // the file replaced: a host path, or its name in the image (UTF-8)
  bool offerAll = true;   // Yes, All, No, Cancel; otherwise OK and Cancel
};

// Insert the next floppy of a set, or write over a disk that holds files.
struct FloppyQuestion : Question {
  int drive = 0;          // 0 A:, 1 B:
  unsigned floppy = 0;    // which floppy of the set, from 1; 0 when none
  unsigned copy = 0;      // which copy of it, from 1; 0 when none
};

// A disk error: Abort, Retry, Ignore (or Retry and Cancel when there is no
// floppy in the drive).
struct DiskErrorQuestion : Question {
  Buttons buttons = Buttons::AbortRetryIgnore;
  int drive = 0;
  std::uint32_t status = 0;  // the disk status shown
  int cylinder = -1;         // the track, -1 when none
  int head = -1;
};

// One file of a run could not be copied: OK goes on with the rest, Cancel stops.
struct FailureNotice : Question {
  std::string file;
};

// A refusal that a setting lifts, such as a format that is not the drive's
// standard one while OnlyStdFmt is on.
struct SettingRefusal : Question {
  std::string setting;  // its key in the settings file
  std::string lifting;  // the value that lifts the refusal
};

class CancelFlag;

class UserInterface {
public:
  virtual ~UserInterface() = default;

  // A message box: information, warnings, errors, and the window's own
  // questions. An empty caption means the default error caption.
  virtual Answer Message(const std::string& text, const std::string& caption,
                         Buttons buttons, Icon icon, bool systemModal = false) = 0;
  // The four-button dialog: Yes, All, No or Cancel.
  virtual Answer AskYesAllNoCancel(const std::string& text, const std::string& caption) = 0;
  virtual void Beep() = 0;

  // The typed questions. By default each is shown as the dialog the window
  // uses for it; the command-line tool answers each kind from its own flag.
  virtual Answer AskReplaceInImage(const ReplaceQuestion& q) { return AskYesAllNoCancel(q.text, q.caption); }
  virtual Answer AskReplaceHostFile(const ReplaceQuestion& q) {
    return q.offerAll ? AskYesAllNoCancel(q.text, q.caption) : Message(q.text, q.caption, Buttons::OkCancel, q.icon);
  }
  virtual Answer AskInsertFloppy(const FloppyQuestion& q) {
    return Message(q.text, q.caption, Buttons::OkCancel, q.icon);
  }
  virtual Answer AskWriteOverDisk(const FloppyQuestion& q) { return Message(q.text, q.caption, Buttons::YesNo, q.icon); }
  virtual Answer AskDiskError(const DiskErrorQuestion& q) { return Message(q.text, q.caption, q.buttons, q.icon); }
  virtual Answer ReportFailure(const FailureNotice& f) { return Message(f.text, f.caption, Buttons::OkCancel, f.icon); }
  // The window shows the refusal's text; the command-line tool also names
  // the setting.
  virtual void ReportRefusal(const SettingRefusal& r) { Message(r.text, r.caption, Buttons::Ok, r.icon); }
  // A Yes/No confirmation of a whole command (inject or delete so many files).
  virtual Answer Confirm(const std::string& text, const std::string& caption, Icon icon = Icon::None) {
    return Message(text, caption, Buttons::YesNo, icon);
  }

  virtual std::unique_ptr<ProgressView> OpenProgress(const ProgressRequest& request) = 0;
  // Whether OpenProgress shows anything; when it does not, its caption
  // need not be composed.
  virtual bool ShowsProgress() const { return true; }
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

  // Asks the running operation to stop (a progress dialog's Cancel).
  void RequestCancel();
  // Stops the running operation and every one it runs in (an interrupt).
  void RequestCancelAll();
  // Whether the running operation was asked to stop.
  bool CancelRequested() const;

private:
  friend class CancelFlag;
  CancelFlag* activeCancel_ = nullptr;
};

// The stop request of one running operation, owned by it. While it lives it
// is the port's current one; an operation run inside another gets its own
// flag, which also reads as set when the enclosing one is.
class CancelFlag {
public:
  explicit CancelFlag(UserInterface& ui) : ui_(ui), outer_(ui.activeCancel_) { ui_.activeCancel_ = this; }
  ~CancelFlag() { ui_.activeCancel_ = outer_; }
  CancelFlag(const CancelFlag&) = delete;
  CancelFlag& operator=(const CancelFlag&) = delete;

  void Set() { set_ = true; }
  bool IsSet() const { return set_ || (outer_ && outer_->IsSet()); }

private:
  friend class UserInterface;
  UserInterface& ui_;
  CancelFlag* outer_;
  bool set_ = false;
};

inline void UserInterface::RequestCancel() {
  if (activeCancel_) activeCancel_->Set();
}

inline void UserInterface::RequestCancelAll() {
  for (CancelFlag* f = activeCancel_; f; f = f->outer_) f->Set();
}

inline bool UserInterface::CancelRequested() const { return activeCancel_ && activeCancel_->IsSet(); }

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
