#pragma once
// A silent user interface for the fuzz targets: shows nothing and gives one
// kind of answer to every question.

#include "ui/UserInterface.h"

namespace kvx::fuzz {

class FuzzUserInterface : public UserInterface {
public:
  // Yes, All, No or Cancel; each message box gets its nearest button.
  explicit FuzzUserInterface(Answer answer = Answer::Yes) : answer_(answer) {}
  void SetAnswer(Answer answer) { answer_ = answer; }

  Answer Message(const std::string&, const std::string&, Buttons buttons, Icon, bool) override;
  Answer AskYesAllNoCancel(const std::string&, const std::string&) override { return answer_; }
  void Beep() override {}
  std::unique_ptr<ProgressView> OpenProgress(const ProgressRequest&) override;
  void PumpMessages() override {}
  void EnterBusyMode() override {}
  void LeaveBusyMode() override {}

private:
  Answer answer_;
};

}  // namespace kvx::fuzz
