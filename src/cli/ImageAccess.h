#pragma once
// Loading and saving images for the commands, with errors a shell user can act on.

#include "Command.h"

#include "image/DirEntry.h"
#include "imagefile/ImageFile.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvx {
class FatVolume;
class ImageFileView;
class ImageStore;
}

namespace kvx::cli {

// Loads an image file (raw, ImageDisk, Teledisk, gzip, zip); on failure
// prints why and returns false. Damaged sectors are told on stderr.
bool LoadImage(Context& ctx, const std::string& path, ImageStore& image, ImageFileFacts* facts = nullptr);
// The same for a command that only reads the image: the file is read where
// it lies, only as far as the command looks (a container is unpacked).
bool OpenImageToRead(Context& ctx, const std::string& path, ImageFileView& image);
// Builds the directory tree; on failure prints why and returns false.
bool RequireTree(Context& ctx, const std::string& path, FatVolume& image);
// Saves raw, or as ImageDisk for a name ending in .imd (always whole). An
// image with damaged sectors is saved only with `force` or a yes answer.
bool SaveImage(Context& ctx, const std::string& path, bool truncate, ImageStore& image, bool force = false,
               std::optional<ImageFileFormat> format = std::nullopt);
// Whether an image with damaged sectors may go on to be saved or written:
// --force, or a yes answer (--yes, or on a terminal).
bool DamagedImageAllowed(Context& ctx, bool force, const std::string& name, ImageStore& image);
// Whether a new host file may be written at path: nothing is there, or the
// person (or --force, --overwrite yes) agreed to replace it; prints why not.
bool MayWriteFile(Context& ctx, const std::string& path);
// Whether two paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

// Options of every command that changes an image: -o OUT, --truncate, --full.
options::OptionGroup ChangeOptions();

// An image file loaded to be changed and written back.
struct ImageForChange {
  std::string path;
  bool wasCut = false;  // the file was shorter than the image
  ImageFileFormat format = ImageFileFormat::Raw;  // how it is written back in place
  std::string onlyRead;  // the container it came in, when that is not written back
};
// Loads the image and builds its tree; prints why not and returns false.
bool LoadForChange(Context& ctx, const std::string& path, ImageStore& image, ImageForChange& loaded);
// Whether -o OUT may be written (asked before any work is done).
bool MayWriteOutput(Context& ctx, const Arguments& args, const ImageForChange& loaded);
// Writes the changed image to -o or back over the file.
bool SaveChanged(Context& ctx, const Arguments& args, const ImageForChange& loaded, ImageStore& image);
// "\\GAMES\\CHESS\\BOARD.DAT" -> {"\\GAMES\\CHESS", "BOARD.DAT"}; '/' works too.
std::pair<std::string, std::string> SplitImagePath(const std::string& imagePath);
// A volume label as typed, trimmed; empty for none. False, with why in
// `error`, for one an image cannot hold.
bool ParseLabel(const std::string& text, int codePage, std::string& label, std::string& error);

// A usage error when --truncate and --full are both given.
bool ChangeOptionsConflict(const Context& ctx, const Arguments& args, const std::string& usage, int& exitCode);

// The entries of a directory's `items` that a name or pattern given on the
// command line names, "." and ".." left out: the entry whose long or short
// name it is, without regard to case; when there is none and it is a
// pattern, every entry it matches ('*', '?' and "[a-z]" as in the shell, or
// as the Select command has them on the 8.3 name). A long name may hold
// [ and ], so the entry of that name goes first.
std::vector<ListEntry> EntriesNamed(const std::string& nameOrPattern, const std::vector<ListEntry>& items,
                                    int codePage);

// Makes an image path such as "\games\chess" (or "/games/chess") current;
// false, saying nothing, when it names no directory.
bool EnterImagePath(FatVolume& image, const std::string& imagePath);
// The same, saying why not.
bool ChangeToImagePath(Context& ctx, FatVolume& image, const std::string& imagePath);

// Makes the directory of "\\DIR\\NAME" current and gives its entries that
// NAME (a name or pattern) matches, "." and ".." left out; prints why and
// returns false when the directory or every such entry is missing.
bool MatchingEntries(Context& ctx, FatVolume& image, const std::string& imagePath, std::vector<ListEntry>& found);

}  // namespace kvx::cli
