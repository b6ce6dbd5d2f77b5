#pragma once
// The engine's user interface on a terminal: messages on stderr, questions
// asked when stdin is a terminal and answered by flags otherwise, progress on
// stderr when it is a terminal.

#include "ui/UserInterface.h"

#include <iosfwd>
#include <optional>

namespace kvx::cli {

class CliUserInterface : public UserInterface {
public:
  CliUserInterface(std::ostream& err, bool interactive, bool showProgress);

  Answer Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                 bool systemModal) override;
  Answer AskYesAllNoCancel(const std::string& text, const std::string& caption) override;
  void Beep() override;
  std::unique_ptr<ProgressView> OpenProgress(const ProgressRequest& request) override;
  void PumpMessages() override {}
  void EnterBusyMode() override {}
  void LeaveBusyMode() override {}

  // The answer every question gets when nobody can be asked (from --yes,
  // --no, --all); unset: questions are cancelled.
  std::optional<Answer> presetAnswer;
  // The answer to Yes/All/No/Cancel questions (replace?) when set; it comes
  // before presetAnswer.
  std::optional<Answer> replaceAnswer;

private:
  Answer Ask(const std::string& text, const std::string& caption, Buttons buttons, bool withAll);
  std::ostream& err_;
  bool interactive_;
  bool showProgress_;
};

}  // namespace kvx::cli
