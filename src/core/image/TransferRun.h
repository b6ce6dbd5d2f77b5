#pragma once
// One extraction or injection run: the progress shown, the bytes done out of
// the run's total, the files done and failed, and its stop request.

#include "ui/ProgressBox.h"
#include "ui/UserInterface.h"

#include <cstdint>
#include <string>

namespace kvx {

// How a whole run ended.
struct TransferOutcome {
  bool ran = false;          // false: declined or nothing to do
  std::uint32_t done = 0;    // files transferred
  std::uint32_t failed = 0;  // files that could not be
  bool stopped = false;      // the person stopped the run
};

class TransferRun {
public:
  explicit TransferRun(UserInterface& ui, ProgressBox* progress = nullptr, std::uint32_t total = 0)
      : ui(ui), progress(progress), total(total), cancel_(ui) {}
  TransferRun(const TransferRun&) = delete;
  TransferRun& operator=(const TransferRun&) = delete;

  UserInterface& ui;
  ProgressBox* progress = nullptr;  // may be null: nothing is shown
  std::uint32_t total = 0;          // bytes of the whole run
  std::uint32_t running = 0;        // bytes done
  std::uint32_t done = 0;           // files transferred
  std::uint32_t failed = 0;         // files that could not be transferred
  std::string createdTarget{};      // the host directory last made sure of, made once per run

  void Stop() { cancel_.Set(); }
  bool Stopped() const { return cancel_.IsSet(); }

  // Counts bytes as done, shows the percentage and lets events through.
  void Advance(std::uint32_t bytes) {
    running += bytes;
    if (progress && total != 0)
      progress->Report(static_cast<std::uint32_t>(std::uint64_t{running} * 100 / total), false);
    ui.PumpMessages();
  }
  // A file that could not be transferred: shown with its cause; OK goes on,
  // Cancel stops the run.
  void Failed(const std::string& text, const std::string& file, Icon icon) {
    ++failed;
    FailureNotice notice;
    notice.text = text;
    notice.icon = icon;
    notice.file = file;
    if (ui.ReportFailure(notice) == Answer::Cancel) Stop();
  }
  TransferOutcome Outcome() const { return {true, done, failed, Stopped()}; }
  void ShowFile(const std::string& path) {
    if (progress) progress->SetFileText(path);
  }

private:
  CancelFlag cancel_;
};

}  // namespace kvx
