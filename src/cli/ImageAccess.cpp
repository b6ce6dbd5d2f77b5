#include "ImageAccess.h"

#include "image/ImageEdits.h"
#include "image/ImageStore.h"
#include "image/LongNames.h"
#include "image/SelectPattern.h"
#include "imagefile/ImageFile.h"
#include "imagefile/ImageFileView.h"
#include "shell/CodePage.h"
#include "shell/PathUtils.h"
#include "shell/ShellPattern.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <ostream>
#include <sys/stat.h>

namespace kvx::cli {

namespace {

// Says why an image could not be read, or names its damaged sectors.
bool ReportOpened(Context& ctx, const std::string& path, const Status& opened, const FatVolume& image) {
  if (!opened) {
    ctx.Fail(Explain(FormatTextId(kTxtErrorReadingFile, {path}), opened));
    return false;
  }
  if (!image.damagedSectors.empty()) {
    ctx.err << "kavornix-cli: warning: " << path << " has damaged sectors (they read as F6 hex):\n";
    for (const std::string& line : image.damagedSectors) ctx.err << "  " << line << "\n";
  }
  return true;
}

}  // namespace

bool LoadImage(Context& ctx, const std::string& path, ImageStore& image, ImageFileFacts* facts) {
  image.SetUserInterface(&ctx.ui);
  image.codePage = ctx.codePage;
  image.longNames = ctx.longNames;
  return ReportOpened(ctx, path, LoadImageFile(ctx.ui, path, nullptr, image, facts), image);
}

bool OpenImageToRead(Context& ctx, const std::string& path, ImageFileView& image) {
  image.SetUserInterface(&ctx.ui);
  image.codePage = ctx.codePage;
  image.longNames = ctx.longNames;
  return ReportOpened(ctx, path, image.Open(path), image);
}

bool RequireTree(Context& ctx, const std::string& path, FatVolume& image) {
  if (image.EnsureTree()) return true;
  ctx.Fail(Explain(FormatTextId(kTxtErrorReadingFile, {path}), image.TreeStatus()));
  return false;
}

bool DamagedImageAllowed(Context& ctx, bool force, const std::string& name, ImageStore& image) {
  if (force || ConfirmDamagedImage(ctx.ui, image, name)) return true;
  ctx.Fail(name + " has damaged sectors: nothing was written (--force writes it all the same)");
  return false;
}

bool SaveImage(Context& ctx, const std::string& path, bool truncate, ImageStore& image, bool force,
               std::optional<ImageFileFormat> format) {
  const ImageFileFormat as = format.value_or(FormatForFileName(path));
  if (as == ImageFileFormat::ImageDisk && truncate) {
    ctx.Fail("ImageDisk files hold the whole disk: --truncate does not apply to " + path);
    return false;
  }
  if (!DamagedImageAllowed(ctx, force, path, image)) return false;
  const Status saved = SaveImageFile(ctx.ui, path, truncate, image, true, as);
  if (!saved) ctx.Fail(Explain(FormatTextId(kTxtErrorWritingFile, {path}), saved));
  return static_cast<bool>(saved);
}

bool MayWriteFile(Context& ctx, const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) return true;
  ReplaceQuestion question;
  question.text = FormatTextId(kTxtAlreadyExistsReplace, {path});
  question.file = path;
  question.offerAll = false;
  if (ctx.ui.AskReplaceHostFile(question) != Answer::Cancel) return true;
  ctx.Fail(path + " exists (use --force to replace it)");
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat x{}, y{};
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

options::OptionGroup ChangeOptions() {
  return {"Saving the image",
          {{.name = "--output", .shortName = 'o', .value = "OUT",
            .help = "write the changed image to OUT instead of FILE (a name ending in .imd: an ImageDisk file)",
            .kind = options::ValueKind::kFile},
           {.name = "--truncate", .help = "cut it after the last cylinder that holds data"},
           {.name = "--full", .help = "write the whole image (default: as the file was, cut or whole)"}}};
}

bool LoadForChange(Context& ctx, const std::string& path, ImageStore& image, ImageForChange& loaded) {
  ImageFileFacts facts;
  if (!LoadImage(ctx, path, image, &facts) || !RequireTree(ctx, path, image)) return false;
  loaded.path = path;
  const std::vector<ImageContainer>& containers = facts.containers;
  if (!containers.empty()) {
    // An ImageDisk file is written back as one; the others are only read.
    if (containers == std::vector{ImageContainer::ImageDisk}) loaded.format = ImageFileFormat::ImageDisk;
    else loaded.onlyRead = DescribeContainers(containers);
    return true;
  }
  loaded.wasCut = facts.heldBytes < image.imageSize;
  if (facts.headerBytes != 0)
    ctx.err << "kavornix-cli: note: the " << facts.headerBytes << "-byte header before the image is not kept\n";
  return true;
}

bool MayWriteOutput(Context& ctx, const Arguments& args, const ImageForChange& loaded) {
  const auto out = args.Value("-o");
  return !out || SameFile(*out, loaded.path) || MayWriteFile(ctx, *out);
}

bool SaveChanged(Context& ctx, const Arguments& args, const ImageForChange& loaded, ImageStore& image) {
  const std::optional<std::string> out = args.Value("-o");
  if (!out && !loaded.onlyRead.empty()) {
    ctx.Fail(loaded.path + " is a " + loaded.onlyRead + " file, which is only read: give -o OUT for the changed image");
    return false;
  }
  const ImageFileFormat format = out ? FormatForFileName(*out) : loaded.format;
  const bool cut = format == ImageFileFormat::Raw && !args.Has("--full") && loaded.wasCut;
  return SaveImage(ctx, out.value_or(loaded.path), args.Has("--truncate") || cut, image, args.Has("--force"), format);
}

std::pair<std::string, std::string> SplitImagePath(const std::string& imagePath) {
  const std::size_t cut = imagePath.find_last_of("\\/");
  if (cut == std::string::npos) return {"", imagePath};
  return {imagePath.substr(0, cut), imagePath.substr(cut + 1)};
}

bool ParseLabel(const std::string& text, int codePage, std::string& label, std::string& error) {
  label = TrimRight(text);
  if (Utf8ToOem(label, codePage).size() > 11) {
    error = "a label has at most 11 characters";
    return false;
  }
  std::array<std::uint8_t, 11> bytes;
  if (Status valid = LabelBytes(label, codePage, bytes); !label.empty() && !valid) {
    error = valid.Text();
    return false;
  }
  return true;
}

bool ChangeOptionsConflict(const Context& ctx, const Arguments& args, const std::string& usage, int& exitCode) {
  if (!(args.Has("--truncate") && args.Has("--full"))) return false;
  exitCode = ctx.UsageError("--truncate and --full exclude each other", usage);
  return true;
}

std::vector<ListEntry> EntriesNamed(const std::string& nameOrPattern, const std::vector<ListEntry>& items,
                                    int codePage) {
  std::vector<ListEntry> named;
  auto take = [&](auto&& matches) {
    for (const ListEntry& item : items)
      if (item.displayName != "." && item.displayName != ".." && matches(item)) named.push_back(item);
  };
  take([&](const ListEntry& item) {
    return SameFileName(nameOrPattern, item.shortName) ||
           (!item.longName.empty() && SameFileName(nameOrPattern, item.longName));
  });
  // A long name may hold [ and ]: the entry of that name goes before the pattern.
  if (named.empty() && IsShellPattern(nameOrPattern)) {
    take([&](const ListEntry& item) {
      return MatchesShellPattern(nameOrPattern, item.displayName) || MatchesShellPattern(nameOrPattern, item.shortName) ||
             MatchesPattern(nameOrPattern, item.rawName.data(), item.rawExt.data(), codePage);
    });
  }
  return named;
}

bool EnterImagePath(FatVolume& image, const std::string& imagePath) {
  image.ChangeDirectory(DirectoryMove::Root);
  std::string part;
  auto enter = [&]() {
    if (part.empty() || part == ".") return true;
    const bool ok = part == ".." ? image.ChangeDirectory(DirectoryMove::Parent)
                                 : image.ChangeDirectoryByName(part);
    part.clear();
    return ok;
  };
  for (char c : imagePath) {
    if (c == '\\' || c == '/') {
      if (!enter()) return false;
    } else {
      part += c;
    }
  }
  return enter();
}

bool ChangeToImagePath(Context& ctx, FatVolume& image, const std::string& imagePath) {
  if (EnterImagePath(image, imagePath)) return true;
  ctx.Fail("no directory " + imagePath + " in the image");
  return false;
}

bool MatchingEntries(Context& ctx, FatVolume& image, const std::string& imagePath, std::vector<ListEntry>& found) {
  found.clear();
  const auto [dir, name] = SplitImagePath(imagePath);
  if (!ChangeToImagePath(ctx, image, dir)) return false;
  std::vector<ListEntry> items;
  image.FillListEntries(kSortDiskOrder, items);
  found = EntriesNamed(name, items, image.codePage);
  if (found.empty()) ctx.Fail("no " + imagePath + " in the image");
  return !found.empty();
}

}  // namespace kvx::cli
