#pragma once
// What a command did to the one image its front end holds. The front end
// keeps the image's file name, modified flag and saved and written counts,
// and brings them up to date from this.

namespace kvx {

enum class HeldImage {
  Unchanged,   // the image, its name, flag and counts are as they were
  FromFloppy,  // a new image read from a floppy: in no file yet (untitled), modified, counts zero
  OnFloppy,    // the image now also exists on a floppy: not modified, written once more
  Emptied,     // no image is held: no name, not modified, counts zero
};

}  // namespace kvx
