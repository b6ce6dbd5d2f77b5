// kavornix-cli write-disk FILE A: and compare FILE A:: an image file onto a
// floppy, or compared with one.

#include "CommandList.h"
#include "DiskAccess.h"
#include "ImageAccess.h"

#include "floppy/DiskCommands.h"
#include "image/ImageStore.h"

namespace kvx::cli {

namespace {

// FILE and the drive letter; a usage error otherwise.
bool FileAndDrive(Context& ctx, const Arguments& args, const std::string& usage, std::string& file,
                  std::uint8_t& drive, int& code) {
  if (args.positional().size() != 2 || !ParseDriveLetter(args.positional()[1], drive)) {
    code = ctx.UsageError("give the image FILE, then the drive A: or B:", usage);
    return false;
  }
  file = args.positional()[0];
  return true;
}

class WriteDiskCommandLine : public Command {
public:
  options::CommandSpec Spec() const override {
    return {.name = "write-disk",
            .summary = "write an image file onto a floppy",
            .synopsis = {"FILE A:|B:"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "A:|B:", .kind = options::ValueKind::kDrive}},
            .description = "Writes an image file onto the floppy in the drive. An image with damaged sectors "
                           "is written only with --force (or an answer on a terminal).",
            .options = {{"Options",
                         {{.name = "--format",
                           .help = "format every track before writing it (an unreadable disk is formatted anyway)"},
                          {.name = "--no-verify",
                           .help = "do not verify what was written (the used tracks of cylinders 0 and 1 are "
                                   "still verified)"},
                          {.name = "--all-tracks", .help = "write every track, also where the image holds no data"},
                          {.name = "--no-disk-check",
                           .help = "do not look at the disk first (a disk with files on it needs --yes otherwise)"}}},
                        DriveOptions()}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    std::string file;
    std::uint8_t drive = 0;
    int code = kExitOk;
    if (!FileAndDrive(ctx, args, Usage(), file, drive, code)) return code;
    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, file, image) || !DamagedImageAllowed(ctx, args.Has("--force"), file, image))
      return kExitFailed;
    Drives drives;
    if (!SetUpDrives(ctx, args, drives)) return kExitFailed;
    Settings& s = drives.settings;
    if (args.Has("--no-verify")) s.verify = false;
    if (args.Has("--all-tracks")) s.ignoreWrite = false;
    if (args.Has("--no-disk-check")) s.checkDiskBeforeWrite = false;
    if (!WriteDiskCommand(ctx.ui, *drives.system, drive, args.Has("--format"), image).done)
      return ctx.Fail("the disk was not written");
    return kExitOk;
  }
};

class CompareCommand : public Command {
public:
  options::CommandSpec Spec() const override {
    return {.name = "compare",
            .summary = "compare an image file with a floppy",
            .synopsis = {"FILE A:|B:"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "A:|B:", .kind = options::ValueKind::kDrive}},
            .description = "Compares an image file with the floppy in the drive. Exit status 0 when the disk "
                           "holds the image, 1 otherwise.",
            .options = {{"Options",
                         {{.name = "--all-tracks",
                           .help = "compare every track (default: the IgnoreRead setting decides whether tracks "
                                   "without data are skipped)"}}},
                        DriveOptions()}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    std::string file;
    std::uint8_t drive = 0;
    int code = kExitOk;
    if (!FileAndDrive(ctx, args, Usage(), file, drive, code)) return code;
    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, file, image)) return kExitFailed;
    Drives drives;
    if (!SetUpDrives(ctx, args, drives)) return kExitFailed;
    if (args.Has("--all-tracks")) drives.settings.ignoreRead = false;
    if (!CompareDiskCommand(ctx.ui, *drives.system, drive, image).done)
      return ctx.Fail("the disk does not hold the image " + file);
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeWriteDiskCommand() { return std::make_unique<WriteDiskCommandLine>(); }
std::unique_ptr<Command> MakeCompareCommand() { return std::make_unique<CompareCommand>(); }

}  // namespace kvx::cli
