#include "batch/FloppySetDestination.h"

#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/UserInterface.h"

namespace kvx {

FloppySetDestination::FloppySetDestination(UserInterface& ui, const DiskTransfers& disks, const Options& options)
    : ui_(ui), disks_(disks), options_(options) {}

bool FloppySetDestination::Begin() {
  counter_ = 0;
  return static_cast<bool>(disks_.writeDisk);
}

bool FloppySetDestination::Put(FatVolume& image) {
  ++counter_;
  const unsigned long floppy = counter_;
  const int writeMode = options_.ignoreWrite ? 1 : 2;
  const DiskWriteRequest request{options_.drive,  options_.format ? 2 : 0, writeMode,
                                 options_.verify ? writeMode : 0, options_.checkDiskBeforeWrite, false};
  for (unsigned long copy = 1; copy <= options_.copies; ++copy) {
    FloppyQuestion question;
    question.text = options_.copies == 1 ? FormatTextId(kTxtInsertFloppyToWrite, {floppy})
                                         : FormatTextId(kTxtInsertCopyToWrite, {copy, floppy});
    question.caption = LoadText(kTxtBatchAssistant);
    question.icon = Icon::Information;
    question.drive = options_.drive;
    question.floppy = static_cast<unsigned>(floppy);
    question.copy = options_.copies == 1 ? 0 : static_cast<unsigned>(copy);
    if (ui_.AskInsertFloppy(question) == Answer::Cancel) return false;
    if (!disks_.writeDisk(image, request)) return false;
  }
  return true;
}

}  // namespace kvx
