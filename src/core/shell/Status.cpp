#include "shell/Status.h"

#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <cstring>
#include <utility>

namespace kvx {

Status Status::Fail(Cause cause, std::string subject, std::string detail) {
  Status s;
  s.cause_ = cause;
  s.subject_ = std::move(subject);
  s.detail_ = std::move(detail);
  return s;
}

Status Status::Host(int error, std::string path) {
  Status s = Fail(Cause::HostError, std::move(path));
  s.error_ = error;
  return s;
}

std::string Status::Text() const {
  switch (cause_) {
    case Cause::None: return {};
    case Cause::Cancelled: return LoadText(kTxtOperationCancelled);
    case Cause::NoImage: return LoadText(kTxtImageFileRequired);
    case Cause::NotAnImage: return FormatTextId(kTxtNotAFloppyImage, {subject_, detail_});
    case Cause::ImageDamaged: return FormatTextId(kTxtImageDamaged, {detail_});
    case Cause::ImageFull: return LoadText(kTxtImageFull);
    case Cause::DirectoryFull: return LoadText(kTxtRootDirectoryFull);
    case Cause::NameTaken: return FormatTextId(kTxtAlreadyInImage, {subject_});
    case Cause::NotFound: return FormatTextId(kTxtCannotBeFound, {subject_});
    case Cause::NotEmpty: return FormatTextId(kTxtDirectoryNotEmpty, {subject_});
    case Cause::InvalidName: return FormatTextId(kTxtCannotBeUsed, {subject_, detail_});
    case Cause::HostError: {
      const std::string why = error_ != 0 ? std::strerror(error_) : detail_;
      return subject_.empty() ? why : FormatTextId(kTxtHostErrorOnPath, {subject_, why});
    }
    case Cause::Unsupported: return FormatTextId(kTxtCannotBeDone, {detail_});
  }
  return {};
}

std::string Explain(const std::string& headline, const Status& why) {
  if (why.ok()) return headline;
  // The headline names the file already; the host's reason is enough.
  if (why.cause() == Cause::HostError && why.error() != 0) return headline + ": " + std::strerror(why.error());
  if (why.cause() == Cause::NotAnImage) return headline + ": " + why.detail();
  return headline + ": " + why.Text();
}

}  // namespace kvx
