#pragma once
// A user interface for tests: records everything shown and answers questions
// from a queue (the default answer once the queue is empty).

#include "ui/UserInterface.h"

#include <deque>
#include <string>
#include <vector>

namespace kvx::test {

struct ShownMessage {
  std::string text;
  std::string caption;
  Buttons buttons;
  Icon icon;
  bool systemModal;
  bool fourButtons;  // AskYesAllNoCancel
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
  void Beep() override { ++beeps; }
  std::unique_ptr<ProgressView> OpenProgress(const ProgressRequest& request) override;
  void PumpMessages() override;
  void EnterBusyMode() override { ++busyDepth; ++busyEntries; }
  void LeaveBusyMode() override { --busyDepth; }
  void NotifyEvent(SoundEvent event, EventCall call) override { events.emplace_back(event, call); }

  std::deque<Answer> answers;
  Answer defaultAnswer = Answer::Cancel;
  std::vector<ShownMessage> messages;
  std::vector<ProgressRecord> progress;  // one per dialog opened, in order
  std::vector<std::pair<SoundEvent, EventCall>> events;
  int beeps = 0;
  int pumps = 0;
  int busyDepth = 0;
  int busyEntries = 0;
  // Sets cancelRequested at this pump call (1-based); 0 never.
  int cancelAtPump = 0;

private:
  Answer Next();
};

}  // namespace kvx::test
