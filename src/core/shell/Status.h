#pragma once
// The result of an operation: success, or why it failed in terms the person
// can act on. Texts are composed from the current language when shown.

#include <string>

namespace kvx {

enum class Cause {
  None,
  Cancelled,      // the person stopped it; not an error
  NoImage,        // no image, or its file system is not ready
  NotAnImage,     // the file holds no FAT12 floppy image; detail says why
  ImageDamaged,   // detail names the file, chain or directory
  ImageFull,      // no free cluster left
  DirectoryFull,  // the root directory has no free entry
  NameTaken,      // an entry of that name is already there
  NotFound,       // no such entry or host file
  NotEmpty,       // a directory that still holds entries
  InvalidName,    // characters the image cannot hold; detail says which
  HostError,      // a host call failed; error holds errno
  Unsupported,    // cannot be done for this image; detail says why
};

class Status {
public:
  Status() = default;  // success

  // subject: the file, directory or path concerned (UTF-8); detail: a
  // finished phrase in the current language saying what is wrong.
  static Status Fail(Cause cause, std::string subject = {}, std::string detail = {});
  // A host call that failed with `error` (errno) on `path`.
  static Status Host(int error, std::string path);
  static Status Cancel() { return Fail(Cause::Cancelled); }

  bool ok() const { return cause_ == Cause::None; }
  explicit operator bool() const { return ok(); }
  Cause cause() const { return cause_; }
  const std::string& subject() const { return subject_; }
  const std::string& detail() const { return detail_; }
  int error() const { return error_; }

  // What went wrong, in a sentence of the current language.
  std::string Text() const;

private:
  Cause cause_ = Cause::None;
  std::string subject_;
  std::string detail_;
  int error_ = 0;
};

// A catalogue headline for a failed step ("Error writing file %s" made out)
// followed by its cause.
std::string Explain(const std::string& headline, const Status& why);

}  // namespace kvx
