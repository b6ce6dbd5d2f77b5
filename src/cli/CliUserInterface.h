#pragma once
// The engine's user interface on a terminal: messages on stderr, questions
// answered by the flag for their kind, else asked when stdin is a terminal,
// else given the answer that keeps what exists; progress on stderr when it
// is a terminal; an interrupt (Ctrl+C, SIGTERM) cancels the running work.

#include "ui/UserInterface.h"

#include <iosfwd>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvx::cli {

// What to do on a disk error when nobody is asked.
struct DiskErrorPolicy {
  Answer answer = Answer::Abort;  // Abort, Retry or Ignore
  unsigned retries = 0;           // with Retry: how often for one error before Abort
};

class CliUserInterface : public UserInterface {
public:
  CliUserInterface(std::ostream& err, bool interactive, bool showProgress);

  Answer Message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon,
                 bool systemModal) override;
  Answer AskYesAllNoCancel(const std::string& text, const std::string& caption) override;
  Answer AskReplaceInImage(const ReplaceQuestion& q) override;
  Answer AskReplaceHostFile(const ReplaceQuestion& q) override;
  Answer AskInsertFloppy(const FloppyQuestion& q) override;
  Answer AskWriteOverDisk(const FloppyQuestion& q) override;
  Answer AskDiskError(const DiskErrorQuestion& q) override;
  Answer ReportFailure(const FailureNotice& f) override;
  void ReportRefusal(const SettingRefusal& r) override;
  Answer Confirm(const std::string& text, const std::string& caption, Icon icon) override;
  void Beep() override;
  std::unique_ptr<ProgressView> OpenProgress(const ProgressRequest& request) override;
  bool ShowsProgress() const override { return showProgress_; }
  void PumpMessages() override;
  void EnterBusyMode() override {}
  void LeaveBusyMode() override {}

  // The answer every question gets when its own flag is not given (--yes,
  // --no, --all); unset: the question is asked on a terminal, or given the
  // answer that keeps what exists.
  std::optional<Answer> presetAnswer;
  // The answers of each kind of question (--replace, --overwrite/--force,
  // --insert, --write-over, --disk-error); they come before presetAnswer.
  std::optional<Answer> replaceInImage;
  std::optional<Answer> replaceHostFile;
  std::optional<Answer> insertFloppy;
  std::optional<Answer> writeOverDisk;
  std::optional<DiskErrorPolicy> diskError;
  // -q: no progress lines, no summaries, no notice that all went well.
  bool quiet = false;
  // The bytes of the running operation, for the amount and rate its
  // progress line shows; 0 when not known.
  std::uint64_t operationBytes = 0;
  // Failures told so far: files left out, error messages.
  unsigned failures = 0;
  // The last error message told.
  std::string lastError;
  // Disk errors met, other than differences; the tracks (cylinder, head)
  // found to differ from the image when comparing.
  unsigned diskErrors = 0;
  std::vector<std::pair<int, int>> differences;

  // Where the work stands in the whole ("image 12 of 200"), shown before
  // every progress line; empty for none.
  void SetPlace(std::string place);
  // "kavornix-cli: text" on a line of its own.
  void Say(const std::string& text);
  // The same, unless -q.
  void Summary(const std::string& text);

  // Catches SIGINT and SIGTERM for the rest of the process: the first one
  // cancels the running work at its next safe point.
  static void CatchInterrupts();
  // The signal that interrupted the program, 0 when none.
  static int Interrupted();

private:
  class LineProgress;
  // Ends a progress line shown, so that what follows starts a line.
  void FreshLine();
  Answer Ask(const std::string& text, const std::string& caption, Buttons buttons, bool withAll,
             const std::optional<Answer>& own);
  std::ostream& err_;
  bool interactive_;
  bool showProgress_;
  bool lineShown_ = false;
  std::string place_;
  // The disk error last answered Retry by the policy, and how often.
  int retryCylinder_ = -2, retryHead_ = -2;
  std::uint32_t retryStatus_ = 0;
  unsigned retried_ = 0;
};

}  // namespace kvx::cli
