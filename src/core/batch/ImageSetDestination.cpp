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

// Asks before an existing host file is replaced: OK or Cancel.
bool MayReplace(UserInterface& ui, const std::string& path) {
  ReplaceQuestion question;
  question.text = FormatTextId(kTxtAlreadyExistsReplace, {path});
  question.file = path;
  question.offerAll = false;
  return ui.AskReplaceHostFile(question) != Answer::Cancel;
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
  if (!replaceListFile_ && FileExists(listFile_) && !MayReplace(ui_, listFile_)) return false;
  if (!list_.Create(listFile_) || !list_.WriteLine("[Image]")) {
    list_.Close();
    ui_.Message(FormatTextId(kTxtErrorWritingFile, {listFile_}), "", Buttons::Ok, Icon::Error);
    return false;
  }
  writingList_ = true;
  return true;
}

bool ImageSetDestination::Put(FatVolume& image) {
  const bool replacing = FileExists(fileName_);
  if (replacing && !MayReplace(ui_, fileName_)) {
    FinishList();
    SyncSaved();
    return false;
  }
  // A file replaced is flushed before it takes the old one's place.
  if (Status saved = SaveImageFile(ui_, fileName_, truncIma_, image, replacing); !saved) {
    // A set with a hole in it is no set: stop writing it.
    ui_.Message(Explain(FormatTextId(kTxtErrorWritingFile, {fileName_}), saved), "", Buttons::Ok, Icon::Error);
    FinishList();
    SyncSaved();
    return false;
  }
  // A replaced file's data is flushed already; its new name is not.
  saved_.Add(fileName_);
  if (writingList_) WriteListLine(fileName_);
  IncrementFileName(fileName_, false, true);
  return true;
}

bool ImageSetDestination::End() {
  FinishList();
  SyncSaved();
  return !incomplete;
}

void ImageSetDestination::SyncSaved() {
  if (saved_.empty()) return;
  std::string failed;
  if (const int error = saved_.Flush(&failed); error != 0) {
    incomplete = true;
    ui_.Message(Explain(FormatTextId(kTxtErrorWritingFile, {failed}), Status::Host(error, failed)), "", Buttons::Ok,
                Icon::Error);
  }
}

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
  if (list_.Close()) saved_.Add(listFile_);
  else ReportListFailure();
  return !incomplete;
}

}  // namespace kvx
