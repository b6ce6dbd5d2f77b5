#include "FuzzUserInterface.h"

namespace kvx::fuzz {

namespace {
class NoView : public ProgressView {
public:
  void ShowValue(std::uint32_t) override {}
  void ShowFileText(const std::string&) override {}
  void ShowLine(ProgressLine, const std::string&) override {}
};
}  // namespace

Answer FuzzUserInterface::Message(const std::string&, const std::string&, Buttons buttons, Icon, bool) {
  const bool yes = answer_ == Answer::Yes || answer_ == Answer::All;
  switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel: return yes ? Answer::Ok : Answer::Cancel;
    case Buttons::YesNo: return yes ? Answer::Yes : Answer::No;
    case Buttons::YesNoCancel: return yes ? Answer::Yes : answer_;
    // Retrying would fail the same way for ever.
    case Buttons::RetryCancel: return Answer::Cancel;
    case Buttons::AbortRetryIgnore: return yes ? Answer::Ignore : Answer::Abort;
  }
  return Answer::Cancel;
}

std::unique_ptr<ProgressView> FuzzUserInterface::OpenProgress(const ProgressRequest&) {
  return std::make_unique<NoView>();
}

}  // namespace kvx::fuzz
