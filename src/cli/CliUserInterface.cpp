#include "CliUserInterface.h"

#include "TerminalProgress.h"

#include "floppy/DiskStatus.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cctype>
#include <csignal>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace kvx::cli {

namespace {

std::atomic<int> interruptSignal{0};

extern "C" void OnInterrupt(int signal) {
  int none = 0;
  interruptSignal.compare_exchange_strong(none, signal);
}

// The columns of the terminal on stderr.
std::size_t TerminalWidth() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col;
  return 80;
}

}  // namespace

// One operation's progress, drawn over the same terminal line.
class CliUserInterface::LineProgress : public ProgressView {
public:
  LineProgress(CliUserInterface& ui, std::string caption) : ui_(ui), began_(std::chrono::steady_clock::now()) {
    state_.caption = std::move(caption);
    Draw();
  }
  ~LineProgress() override { ui_.FreshLine(); }
  void ShowValue(std::uint32_t percent) override {
    state_.percent = percent;
    Draw();
  }
  void ShowFileText(const std::string& text) override {
    state_.file = text;
    Draw();
  }
  void ShowLine(ProgressLine, const std::string& text) override {
    state_.line = text;
    Draw();
  }

private:
  void Draw() {
    state_.place = ui_.place_;
    state_.totalBytes = ui_.operationBytes;
    state_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    // One column is left free: a full line would wrap on some terminals.
    ui_.err_ << "\r\033[K" << ProgressText(state_, TerminalWidth() - 1) << std::flush;
    ui_.lineShown_ = true;
  }
  CliUserInterface& ui_;
  std::chrono::steady_clock::time_point began_;
  ProgressState state_;
};

namespace {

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
    if (icon == Icon::Error) {
      ++failures;
      lastError = text;
    }
    // With -q a notice that all went well is not shown.
    if (quiet && (icon == Icon::None || icon == Icon::Information)) return Answer::Ok;
    const char* kind = icon == Icon::Error ? "error: " : icon == Icon::Warning ? "warning: " : "";
    Say(kind + text);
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
  const std::vector<Choice> choices = ChoicesFor(q.buttons, false);
  // A track that differs from the image is told and passed over, so that the
  // whole disk is compared; the command's exit status says it differed.
  if (q.status == status::kMismatch && Allowed(choices, Answer::Ignore)) {
    differences.push_back({q.cylinder, q.head});
    Say(q.text);
    return Answer::Ignore;
  }
  ++diskErrors;
  if (!diskError) return Ask(q.text, q.caption, q.buttons, false, std::nullopt);
  Say("error: " + q.text);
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
  ++failures;
  Say((f.icon == Icon::Error ? "error: " : "warning: ") + f.text);
  if (presetAnswer) return Fit(*presetAnswer, ChoicesFor(Buttons::OkCancel, false)).value_or(Answer::Cancel);
  if (!interactive_) return Answer::Cancel;
  return Ask(LoadText(kTxtGoOnWithOthers), f.caption, Buttons::OkCancel, false, std::nullopt);
}

void CliUserInterface::ReportRefusal(const SettingRefusal& r) {
  Say(r.text + " (the setting " + r.setting + " refuses it; --set " + r.setting + "=" + r.lifting + " allows it)");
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
    for (const Choice& c : choices)
      if (c.answer == a) Say(text + " -- no answer given, " + c.word);
    return a;
  }
  for (;;) {
    // A question starts on a line of its own, whatever progress was shown.
    FreshLine();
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
  return std::make_unique<LineProgress>(*this, request.caption);
}

void CliUserInterface::SetPlace(std::string place) { place_ = std::move(place); }

void CliUserInterface::FreshLine() {
  if (lineShown_) err_ << "\r\033[K" << std::flush;
  lineShown_ = false;
}

void CliUserInterface::Say(const std::string& text) {
  FreshLine();
  err_ << "kavornix-cli: " << text << "\n" << std::flush;
}

void CliUserInterface::Summary(const std::string& text) {
  if (!quiet) Say(text);
}

}  // namespace kvx::cli
