#include "batch/FloppySetSource.h"

#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/UserInterface.h"

namespace kvx {

FloppySetSource::FloppySetSource(UserInterface& ui, const DiskTransfers& disks, std::uint8_t drive,
                                 std::uint16_t count, bool ignoreRead, std::function<void()> refreshView)
    : ui_(ui), disks_(disks), drive_(drive), count_(count), ignoreRead_(ignoreRead),
      refreshView_(std::move(refreshView)) {}

bool FloppySetSource::Begin() {
  remaining_ = count_;
  counter_ = 0;
  // Without a drive layer there is nothing to read from.
  return static_cast<bool>(disks_.readDisk);
}

bool FloppySetSource::Next(FatVolume& image) {
  ++counter_;
  if (remaining_ == 0) return false;
  --remaining_;
  FloppyQuestion question;
  question.text = FormatTextId(kTxtInsertFloppyToRead, {static_cast<unsigned long>(counter_)});
  question.caption = LoadText(kTxtBatchAssistant);
  question.icon = Icon::Information;
  question.drive = drive_;
  question.floppy = counter_;
  if (ui_.AskInsertFloppy(question) == Answer::Cancel) return false;
  if (disks_.readDisk(image, {drive_, ignoreRead_ ? 1 : 2, refreshView_})) return true;
  incomplete = true;
  return false;
}

}  // namespace kvx
