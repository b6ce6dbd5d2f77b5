#include "support/ScriptedUserInterface.h"

namespace kvx::test {

namespace {
class RecordingView : public ProgressView {
public:
  RecordingView(std::vector<ProgressRecord>& all, std::size_t index) : all_(all), index_(index) {}
  ~RecordingView() override { all_[index_].open = false; }
  void ShowValue(std::uint32_t percent) override { all_[index_].values.push_back(percent); }
  void ShowFileText(const std::string& text) override { all_[index_].fileTexts.push_back(text); }
  void ShowLine(ProgressLine line, const std::string& text) override {
    all_[index_].lines.emplace_back(line, text);
  }

private:
  std::vector<ProgressRecord>& all_;
  std::size_t index_;
};
}  // namespace

Answer ScriptedUserInterface::Next() {
  if (answers.empty()) return defaultAnswer;
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

Answer ScriptedUserInterface::Message(const std::string& text, const std::string& caption,
                                      Buttons buttons, Icon icon, bool systemModal) {
  messages.push_back({text, caption, buttons, icon, systemModal, false});
  return buttons == Buttons::Ok ? Answer::Ok : Next();
}

Answer ScriptedUserInterface::AskYesAllNoCancel(const std::string& text,
                                                const std::string& caption) {
  messages.push_back({text, caption, Buttons::YesNoCancel, Icon::Question, false, true});
  return Next();
}

std::unique_ptr<ProgressView> ScriptedUserInterface::OpenProgress(const ProgressRequest& request) {
  progress.push_back({request, {}, {}, {}, true});
  return std::make_unique<RecordingView>(progress, progress.size() - 1);
}

void ScriptedUserInterface::PumpMessages() {
  ++pumps;
  if (cancelAtPump != 0 && pumps == cancelAtPump) RequestCancel();
}

}  // namespace kvx::test
