#pragma once
// A user interface for tests: records everything shown and answers questions
// from a queue (the default answer once the queue is empty).

#include "ui/UserInterface.h"

#include <deque>
#include <string>
#include <vector>

namespace kvx::test {

// Which call of the port showed a message.
enum class Asked { Message, ReplaceInImage, ReplaceHostFile, InsertFloppy, WriteOverDisk, DiskError, Failure, Confirm };

struct ShownMessage {
  std::string text;
  std::string caption;
  Buttons buttons;
  Icon icon;
  bool systemModal;
  bool fourButtons;  // AskYesAllNoCancel
  Asked kind = Asked::Message;
};

struct ProgressRecord {
  ProgressRequest request;
  std::vector<std::uint32_t> values;
  std::vector<std::string> fileTexts;
  std::vector<std::pair<ProgressLine, std::string>> lines;
  bool open = true;
};

class ScriptedUserInterface : public UserInterface {
public:
  Answer Message(const std::string& text, const std::string& caption, Buttons buttons,
                 Icon icon, bool systemModal) override;
  Answer AskYesAllNoCancel(const std::string& text, const std::string& caption) override;
  Answer AskReplaceInImage(const ReplaceQuestion& q) override { return Typed(Asked::ReplaceInImage, [&] { return UserInterface::AskReplaceInImage(q); }); }
  Answer AskReplaceHostFile(const ReplaceQuestion& q) override { return Typed(Asked::ReplaceHostFile, [&] { return UserInterface::AskReplaceHostFile(q); }); }
  Answer AskInsertFloppy(const FloppyQuestion& q) override { return Typed(Asked::InsertFloppy, [&] { return UserInterface::AskInsertFloppy(q); }); }
  Answer AskWriteOverDisk(const FloppyQuestion& q) override { return Typed(Asked::WriteOverDisk, [&] { return UserInterface::AskWriteOverDisk(q); }); }
  Answer AskDiskError(const DiskErrorQuestion& q) override { return Typed(Asked::DiskError, [&] { return UserInterface::AskDiskError(q); }); }
  Answer ReportFailure(const FailureNotice& f) override { return Typed(Asked::Failure, [&] { return UserInterface::ReportFailure(f); }); }
  Answer Confirm(const std::string& text, const std::string& caption, Icon icon) override {
    return Typed(Asked::Confirm, [&] { return UserInterface::Confirm(text, caption, icon); });
  }
  void Beep() override { ++beeps; }
  std::unique_ptr<ProgressView> OpenProgress(const ProgressRequest& request) override;
  bool ShowsProgress() const override { return showsProgress; }
  void PumpMessages() override;
  void EnterBusyMode() override { ++busyDepth; ++busyEntries; }
  void LeaveBusyMode() override { --busyDepth; }
  void NotifyEvent(SoundEvent event, EventCall call) override { events.emplace_back(event, call); }

  std::deque<Answer> answers;
  Answer defaultAnswer = Answer::Cancel;
  bool showsProgress = true;  // false: like a command line without a terminal
  std::vector<ShownMessage> messages;
  std::vector<ProgressRecord> progress;  // one per dialog opened, in order
  std::vector<std::pair<SoundEvent, EventCall>> events;
  int beeps = 0;
  int pumps = 0;
  int busyDepth = 0;
  int busyEntries = 0;
  // Asks the running operation to stop at this pump call (1-based); 0 never.
  int cancelAtPump = 0;

private:
  Answer Next();
  // Runs the port's own way of asking and marks the message it showed.
  template <class Ask>
  Answer Typed(Asked kind, Ask ask) {
    const Answer answer = ask();
    if (!messages.empty()) messages.back().kind = kind;
    return answer;
  }
};

}  // namespace kvx::test
