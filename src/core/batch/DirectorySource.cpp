#include "batch/DirectorySource.h"

#include "batch/BatchSetup.h"
#include "image/FatVolume.h"
#include "image/ImageEdits.h"
#include "image/Inject.h"
#include "image/NewImage.h"
#include "shell/IncrementFileName.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/ProgressBox.h"
#include "ui/UserInterface.h"

#include <sys/stat.h>

namespace kvx {

namespace {

constexpr Rgb kInjectColour{128, 0, 0};

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DirectorySource::DirectorySource(UserInterface& ui, const DirectorySourceSetup& setup,
                                 std::function<void()> refreshView)
    : ui_(ui), root_(setup.root), increment_(setup.increment), maxIncrements_(setup.maxIncrements),
      formatRow_(setup.formatRow), refreshView_(std::move(refreshView)) {
  // The numbered names are made from the last name of the path.
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

bool DirectorySource::ScanRoot() {
  std::vector<std::string> skipped;
  const bool ok = table_.Scan(root_, skipped);
  for (const std::string& path : skipped) {
    incomplete = true;
    ui_.Message(FormatTextId(kTxtErrorReadingFile, {path}), "", Buttons::Ok, Icon::Warning);
  }
  return ok;
}

bool DirectorySource::Begin() {
  allDone_ = false;
  increments_ = 0;
  if (formatRow_ >= kChoiceRowCount) return false;
  return ScanRoot();
}

bool DirectorySource::Next(FatVolume& image) {
  for (;;) {
    if (allDone_) {
      if (!increment_) return false;
      ++increments_;
      if (maxIncrements_ != 0 && increments_ > maxIncrements_) return false;
      if (root_ == "/" || IncrementFileName(root_, false, true) == 0) return false;
      allDone_ = false;
      if (!IsDirectory(root_) || !ScanRoot()) return false;
    }
    const Fill fill = FillImage(image);
    if (fill == Fill::Cancelled) return false;
    allDone_ = !table_.AnyFileLeft();
    if (fill == Fill::Placed) return true;
    // Nothing went in: every file left was reported, or there was none.
    allDone_ = true;
  }
}

bool DirectorySource::ReportUnplaceable(const std::string& hostPath, const Status& why) {
  incomplete = true;
  FailureNotice notice;
  notice.text = InjectFailureText(hostPath, why);
  notice.icon = Icon::Warning;
  notice.file = hostPath;
  return ui_.ReportFailure(notice) != Answer::Cancel;
}

DirectorySource::Fill DirectorySource::FillImage(FatVolume& image) {
  Fill result = Fill::Nothing;
  {
    BusyMode busy(ui_);
    ProgressBox progress(ui_, {ProgressKind::File, LoadText(kTxtInjectingFile), kInjectColour, {}});
    if (!CreateEmptyImage(image, formatRow_) || !image.EnsureTree()) {
      image.Clear();
      incomplete = true;
      return Fill::Cancelled;
    }
    const std::uint64_t capacity = image.FreeBytes();
    std::uint64_t freeBytes = capacity;
    std::uint64_t injected = 0;

    std::string hostPath = root_ == "/" ? root_ : root_ + '/';
    std::vector<std::size_t> pathLengths;     // hostPath before each directory entered
    std::vector<const std::string*> entered;  // names of the directories entered on the host
    std::size_t created = 0;                  // how many of them are made and entered in the image

    for (HostTreeRecord& record : table_.records()) {
      if (record.kind == HostTreeRecord::DirectoryStart) {
        pathLengths.push_back(hostPath.size());
        hostPath += record.name;
        hostPath += '/';
        entered.push_back(&record.name);
        continue;
      }
      if (record.kind == HostTreeRecord::DirectoryEnd) {
        hostPath.resize(pathLengths.back());
        pathLengths.pop_back();
        entered.pop_back();
        if (created > entered.size()) {
          image.ChangeDirectory(DirectoryMove::Parent);
          --created;
        }
        continue;
      }
      if (record.done) continue;
      // A file too big for what is left (with the directories it needs)
      // waits for a later image.
      const std::uint64_t clusterBytes = image.clusterBytes;
      const std::uint64_t needed =
          (record.size + clusterBytes - 1) / clusterBytes * clusterBytes + (entered.size() - created) * clusterBytes;
      if (needed > freeBytes && result == Fill::Placed) continue;

      // Directories are made only when a file goes into them.
      bool inPlace = true;
      while (inPlace && created < entered.size()) {
        inPlace = EnterOrMakeDirectory(image, *entered[created]).ok();
        if (inPlace) ++created;
      }
      freeBytes = image.FreeBytes();
      const std::string path = hostPath + record.name;
      std::uint32_t size = 0;
      Status placed = Status::Fail(Cause::NotFound, path);
      if (inPlace) {
        progress.SetFileText(path);
        placed = InjectFile(image, path, size);
      }
      if (placed) {
        injected += size;
        record.done = true;
        result = Fill::Placed;
        freeBytes = image.FreeBytes();
      }
      progress.Report(static_cast<std::uint32_t>(capacity ? injected * 100 / capacity : 100), false);
      ui_.PumpMessages();
      if (!placed && result != Fill::Placed) {
        // It does not go even into an empty image: told once, then left out.
        record.done = true;
        if (!ReportUnplaceable(path, placed)) {
          result = Fill::Cancelled;
          break;
        }
      }
    }
    image.ChangeDirectory(DirectoryMove::Root);
  }
  if (refreshView_) refreshView_();
  return result;
}

}  // namespace kvx
