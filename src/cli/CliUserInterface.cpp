#include "CliUserInterface.h"

#include <cctype>
#include <iostream>
#include <string>
#include <vector>

namespace kvx::cli {

namespace {

class TerminalProgress : public ProgressView {
public:
  TerminalProgress(std::ostream& err, std::string caption) : err_(err), caption_(std::move(caption)) { Draw(); }
  ~TerminalProgress() override { err_ << "\r\033[K" << std::flush; }
  void ShowValue(std::uint32_t percent) override {
    percent_ = percent;
    Draw();
  }
  void ShowFileText(const std::string& text) override {
    file_ = text;
    Draw();
  }
  void ShowLine(ProgressLine, const std::string& text) override {
    line_ = text;
    Draw();
  }

private:
  void Draw() {
    err_ << "\r\033[K" << caption_;
    if (!file_.empty()) err_ << " " << file_;
    if (!line_.empty()) err_ << " (" << line_ << ")";
    err_ << " " << percent_ << " %" << std::flush;
  }
  std::ostream& err_;
  std::string caption_, file_, line_;
  std::uint32_t percent_ = 0;
};

struct Choice {
  Answer answer;
  const char* word;
};

std::vector<Choice> ChoicesFor(Buttons buttons, bool withAll) {
  if (withAll) return {{Answer::Yes, "yes"}, {Answer::All, "all"}, {Answer::No, "no"}, {Answer::Cancel, "cancel"}};
  switch (buttons) {
    case Buttons::Ok: return {{Answer::Ok, "ok"}};
    case Buttons::OkCancel: return {{Answer::Ok, "ok"}, {Answer::Cancel, "cancel"}};
    case Buttons::YesNo: return {{Answer::Yes, "yes"}, {Answer::No, "no"}};
    case Buttons::YesNoCancel: return {{Answer::Yes, "yes"}, {Answer::No, "no"}, {Answer::Cancel, "cancel"}};
    case Buttons::RetryCancel: return {{Answer::Retry, "retry"}, {Answer::Cancel, "cancel"}};
    case Buttons::AbortRetryIgnore:
      return {{Answer::Abort, "abort"}, {Answer::Retry, "retry"}, {Answer::Ignore, "ignore"}};
  }
  return {{Answer::Cancel, "cancel"}};
}

// The answer that stops an operation for a set of buttons.
Answer CancelFor(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::Cancel;
  }
}

}  // namespace

CliUserInterface::CliUserInterface(std::ostream& err, bool interactive, bool showProgress)
    : err_(err), interactive_(interactive), showProgress_(showProgress) {}

Answer CliUserInterface::Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                                 bool) {
  if (buttons == Buttons::Ok) {
    const char* kind = icon == Icon::Error ? "error: " : icon == Icon::Warning ? "warning: " : "";
    err_ << "kavornix-cli: " << kind << text << "\n";
    return Answer::Ok;
  }
  return Ask(text, caption, buttons, false);
}

Answer CliUserInterface::AskYesAllNoCancel(const std::string& text, const std::string& caption) {
  if (replaceAnswer) return *replaceAnswer;
  return Ask(text, caption, Buttons::YesNoCancel, true);
}

Answer CliUserInterface::Ask(const std::string& text, const std::string& caption, Buttons buttons, bool withAll) {
  const std::vector<Choice> choices = ChoicesFor(buttons, withAll);
  auto allowed = [&](Answer a) {
    for (const Choice& c : choices)
      if (c.answer == a) return true;
    return false;
  };
  if (presetAnswer) {
    // --all stands for yes where there is no All button, and yes for All-less ok.
    Answer a = *presetAnswer;
    if (!allowed(a) && a == Answer::All) a = Answer::Yes;
    if (!allowed(a) && a == Answer::Yes) a = Answer::Ok;
    if (allowed(a)) return a;
  }
  if (!interactive_) {
    err_ << "kavornix-cli: " << text << " -- no answer given, ";
    // Nobody to ask: keep what exists (No to a replace question), else stop.
    const Answer a = withAll ? Answer::No : CancelFor(buttons);
    for (const Choice& c : choices)
      if (c.answer == a) err_ << c.word << "\n";
    return a;
  }
  for (;;) {
    if (!caption.empty()) err_ << caption << ": ";
    err_ << text << " [";
    for (std::size_t i = 0; i < choices.size(); ++i) err_ << (i ? "/" : "") << choices[i].word;
    err_ << "] " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) return CancelFor(buttons);
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Choice& c : choices)
      if (!line.empty() && std::string(c.word).rfind(line, 0) == 0) return c.answer;
  }
}

void CliUserInterface::Beep() {
  if (interactive_) err_ << '\a' << std::flush;
}

std::unique_ptr<ProgressView> CliUserInterface::OpenProgress(const ProgressRequest& request) {
  if (!showProgress_) return nullptr;
  return std::make_unique<TerminalProgress>(err_, request.caption);
}

}  // namespace kvx::cli
