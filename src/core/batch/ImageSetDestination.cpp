#include "batch/ImageSetDestination.h"

#include "batch/BatchSetup.h"
#include "imagefile/ImageFile.h"
#include "shell/IncrementFileName.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"
#include "ui/UserInterface.h"

namespace kvx {

namespace {

// The lines of a comment; one line end at its very end belongs to the last line.
std::vector<std::string> CommentLines(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace

ImageSetDestination::ImageSetDestination(UserInterface& ui, const ImageSetTarget& target, bool truncIma)
    : ui_(ui), fileName_(target.fileName), listFile_(target.listFile), comment_(target.comment),
      replaceListFile_(target.replaceListFile), truncIma_(truncIma) {}

bool ImageSetDestination::Begin() {
  const std::size_t namePart = FileNamePart(fileName_);
  if (namePart == fileName_.size()) {
    ui_.Message(LoadText(kTxtFillImageSetName), "", Buttons::Ok, Icon::Error);
    return false;
  }
  if (!HasExtension(fileName_)) fileName_ += ".IMA";
  if (listFile_.empty()) return true;
  if (!replaceListFile_ && FileExists(listFile_) &&
      ui_.Message(FormatTextId(kTxtAlreadyExistsReplace, {listFile_}), "", Buttons::OkCancel, Icon::Question) ==
          Answer::Cancel)
    return false;
  if (!list_.Create(listFile_) || !list_.WriteLine("[Image]")) {
    list_.Close();
    ui_.Message(FormatTextId(kTxtErrorWritingFile, {listFile_}), "", Buttons::Ok, Icon::Error);
    return false;
  }
  writingList_ = true;
  return true;
}

bool ImageSetDestination::Put(FatVolume& image) {
  if (FileExists(fileName_) &&
      ui_.Message(FormatTextId(kTxtAlreadyExistsReplace, {fileName_}), "", Buttons::OkCancel, Icon::Question) ==
          Answer::Cancel) {
    FinishList();
    return false;
  }
  if (!SaveImageFile(ui_, fileName_, truncIma_, image)) {
    // A set with a hole in it is no set: stop writing it.
    ui_.Message(FormatTextId(kTxtErrorWritingFile, {fileName_}), "", Buttons::Ok, Icon::Error);
    FinishList();
    return false;
  }
  if (writingList_) WriteListLine(fileName_);
  IncrementFileName(fileName_, false, true);
  return true;
}

bool ImageSetDestination::End() { return FinishList(); }

bool ImageSetDestination::WriteListLine(const std::string& text) {
  if (list_.WriteLine(text)) return true;
  ReportListFailure();
  return false;
}

void ImageSetDestination::ReportListFailure() {
  incomplete = true;
  if (listFailureShown_) return;
  listFailureShown_ = true;
  ui_.Message(FormatTextId(kTxtErrorWritingFile, {listFile_}), "", Buttons::Ok, Icon::Error);
}

bool ImageSetDestination::FinishList() {
  if (!writingList_) return !incomplete;
  writingList_ = false;
  if (comment_) {
    WriteListLine("");
    WriteListLine("[Comment]");
    for (const std::string& line : CommentLines(*comment_)) WriteListLine(line);
  }
  if (!list_.Close()) ReportListFailure();
  return !incomplete;
}

}  // namespace kvx
