#include "CliUserInterface.h"

#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <atomic>
#include <cerrno>
#include <cctype>
#include <csignal>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kvx::cli {

namespace {

std::atomic<int> interruptSignal{0};

extern "C" void OnInterrupt(int signal) {
  int none = 0;
  interruptSignal.compare_exchange_strong(none, signal);
}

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

// The answer that stops an operation, or keeps what exists, for a set of buttons.
Answer SafeAnswer(Buttons buttons, bool withAll) {
  if (withAll) return Answer::No;
  switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::Cancel;
  }
}

bool Allowed(const std::vector<Choice>& choices, Answer a) {
  for (const Choice& c : choices)
    if (c.answer == a) return true;
  return false;
}

// A flag's answer in the terms of the buttons shown: all stands for yes
// where there is no All, yes for OK and retry, no for cancel and abort.
std::optional<Answer> Fit(Answer a, const std::vector<Choice>& choices) {
  if (Allowed(choices, a)) return a;
  if (a == Answer::All && Allowed(choices, Answer::Yes)) return Answer::Yes;
  if ((a == Answer::Yes || a == Answer::All) && Allowed(choices, Answer::Ok)) return Answer::Ok;
  if (a == Answer::No && Allowed(choices, Answer::Cancel)) return Answer::Cancel;
  if (a == Answer::No && Allowed(choices, Answer::Abort)) return Answer::Abort;
  return std::nullopt;
}

// Waits for a line on stdin; false when the input ends or an interrupt came.
bool ReadAnswerLine(std::string& line) {
  for (;;) {
    if (interruptSignal.load() != 0) return false;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, 200);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0) return static_cast<bool>(std::getline(std::cin, line));
  }
}

}  // namespace

CliUserInterface::CliUserInterface(std::ostream& err, bool interactive, bool showProgress)
    : err_(err), interactive_(interactive), showProgress_(showProgress) {}

void CliUserInterface::CatchInterrupts() {
  struct sigaction action{};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Calls in progress go on (SA_RESTART): the work stops where it checks.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int CliUserInterface::Interrupted() { return interruptSignal.load(); }

void CliUserInterface::PumpMessages() {
  if (interruptSignal.load() != 0) RequestCancelAll();
}

Answer CliUserInterface::Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                                 bool) {
  if (buttons == Buttons::Ok) {
    const char* kind = icon == Icon::Error ? "error: " : icon == Icon::Warning ? "warning: " : "";
    err_ << "kavornix-cli: " << kind << text << "\n";
    return Answer::Ok;
  }
  return Ask(text, caption, buttons, false, std::nullopt);
}

Answer CliUserInterface::AskYesAllNoCancel(const std::string& text, const std::string& caption) {
  return Ask(text, caption, Buttons::YesNoCancel, true, std::nullopt);
}

Answer CliUserInterface::AskReplaceInImage(const ReplaceQuestion& q) {
  return Ask(q.text, q.caption, Buttons::YesNoCancel, true, replaceInImage);
}

Answer CliUserInterface::AskReplaceHostFile(const ReplaceQuestion& q) {
  return Ask(q.text, q.caption, Buttons::OkCancel, q.offerAll, replaceHostFile);
}

Answer CliUserInterface::AskInsertFloppy(const FloppyQuestion& q) {
  return Ask(q.text, q.caption, Buttons::OkCancel, false, insertFloppy);
}

Answer CliUserInterface::AskWriteOverDisk(const FloppyQuestion& q) {
  return Ask(q.text, q.caption, Buttons::YesNo, false, writeOverDisk);
}

Answer CliUserInterface::AskDiskError(const DiskErrorQuestion& q) {
  if (!diskError) return Ask(q.text, q.caption, q.buttons, false, std::nullopt);
  err_ << "kavornix-cli: error: " << q.text << "\n";
  const std::vector<Choice> choices = ChoicesFor(q.buttons, false);
  if (diskError->answer == Answer::Retry) {
    // Retries count per error: a new place or status starts again.
    if (q.cylinder != retryCylinder_ || q.head != retryHead_ || q.status != retryStatus_) retried_ = 0;
    retryCylinder_ = q.cylinder;
    retryHead_ = q.head;
    retryStatus_ = q.status;
    if (retried_ < diskError->retries && Allowed(choices, Answer::Retry)) {
      ++retried_;
      return Answer::Retry;
    }
    retried_ = 0;
    return SafeAnswer(q.buttons, false);
  }
  return Fit(diskError->answer, choices).value_or(SafeAnswer(q.buttons, false));
}

Answer CliUserInterface::ReportFailure(const FailureNotice& f) {
  // A file left out is always said, whatever answers the flags give.
  err_ << "kavornix-cli: " << (f.icon == Icon::Error ? "error: " : "warning: ") << f.text << "\n";
  if (presetAnswer) return Fit(*presetAnswer, ChoicesFor(Buttons::OkCancel, false)).value_or(Answer::Cancel);
  if (!interactive_) return Answer::Cancel;
  return Ask(LoadText(kTxtGoOnWithOthers), f.caption, Buttons::OkCancel, false, std::nullopt);
}

void CliUserInterface::ReportRefusal(const SettingRefusal& r) {
  err_ << "kavornix-cli: " << r.text << " (the setting " << r.setting << " refuses it; --set " << r.setting << "="
       << r.lifting << " allows it)\n";
}

Answer CliUserInterface::Confirm(const std::string& text, const std::string& caption, Icon) {
  return Ask(text, caption, Buttons::YesNo, false, std::nullopt);
}

Answer CliUserInterface::Ask(const std::string& text, const std::string& caption, Buttons buttons, bool withAll,
                             const std::optional<Answer>& own) {
  const std::vector<Choice> choices = ChoicesFor(buttons, withAll);
  // After an interrupt every question stops the work.
  if (interruptSignal.load() != 0)
    return Allowed(choices, Answer::Cancel) ? Answer::Cancel : SafeAnswer(buttons, withAll);
  for (const std::optional<Answer>& flag : {own, presetAnswer})
    if (flag)
      if (const auto a = Fit(*flag, choices)) return *a;
  if (!interactive_) {
    // Nobody to ask: keep what exists (No to a replace question), else stop.
    const Answer a = SafeAnswer(buttons, withAll);
    err_ << "kavornix-cli: " << text << " -- no answer given, ";
    for (const Choice& c : choices)
      if (c.answer == a) err_ << c.word << "\n";
    return a;
  }
  for (;;) {
    // A question starts on a line of its own, whatever progress was shown.
    err_ << "\r\033[K";
    if (!caption.empty()) err_ << caption << ": ";
    err_ << text << " [";
    for (std::size_t i = 0; i < choices.size(); ++i) err_ << (i ? "/" : "") << choices[i].word;
    err_ << "] " << std::flush;
    std::string line;
    if (!ReadAnswerLine(line)) {
      err_ << "\n";
      return Allowed(choices, Answer::Cancel) ? Answer::Cancel : SafeAnswer(buttons, withAll);
    }
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Choice& c : choices)
      if (!line.empty() && std::string(c.word).rfind(line, 0) == 0) return c.answer;
  }
}

void CliUserInterface::Beep() {
  if (interactive_) err_ << '\a' << std::flush;
}

std::unique_ptr<ProgressView> CliUserInterface::OpenProgress(const ProgressRequest& request) {
  if (!showProgress_ || quiet) return nullptr;
  return std::make_unique<TerminalProgress>(err_, request.caption);
}

}  // namespace kvx::cli
