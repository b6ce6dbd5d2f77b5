// kavornix-cli write-disk FILE A: and compare FILE A:: an image file onto a
// floppy, or compared with one.

#include "CommandList.h"
#include "DiskAccess.h"
#include "ImageAccess.h"
#include "JsonOutput.h"

#include "floppy/DiskCommands.h"
#include "image/ImageStore.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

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
  options::CommandDef Definition() const override {
    return {.name = "write-disk",
            .summary = "write an image file onto a floppy",
            .synopsis = {"FILE A:|B:"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "A:|B:", .kind = options::ValueKind::kDrive}},
            .description = "Writes an image file onto the floppy in the drive. An image with damaged sectors "
                           "is written only with --force (or an answer on a terminal).",
            .options = {{"Options",
                         {{.name = "--reformat",
                           .help = "format every track before writing it (an unreadable disk is formatted anyway)",
                           .aliases = {"--format"}},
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
    ctx.ui.operationBytes = image.imageSize;
    if (!WriteDiskCommand(ctx.ui, *drives.system, drive, args.Has("--reformat"), image).done)
      return ctx.Fail("the disk was not written");
    return kExitOk;
  }
};

class CompareCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "compare",
            .summary = "compare an image file with a floppy",
            .synopsis = {"FILE A:|B:"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "A:|B:", .kind = options::ValueKind::kDrive}},
            .description = "Compares an image file with the floppy in the drive; every track that differs is "
                           "named. Exit status, as cmp has it: 0 when the disk holds the image, 1 when it differs, "
                           "2 on trouble (the image or the disk could not be read).",
            .options = {{"Options",
                         {{.name = "--all-tracks",
                           .help = "compare every track (default: the IgnoreRead setting decides whether tracks "
                                   "without data are skipped)"},
                          JsonOption()}},
                        DriveOptions()}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    std::string file;
    std::uint8_t drive = 0;
    int code = kExitOk;
    if (!FileAndDrive(ctx, args, Usage(), file, drive, code)) return code;
    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, file, image)) return kExitTrouble;
    Drives drives;
    if (!SetUpDrives(ctx, args, drives)) return kExitTrouble;
    if (args.Has("--all-tracks")) drives.settings.ignoreRead = false;
    ctx.ui.operationBytes = image.imageSize;
    const bool identical = CompareDiskCommand(ctx.ui, *drives.system, drive, image).done;
    const auto& differences = ctx.ui.differences;
    // A disk of another format does not hold the image either.
    const bool formatsDiffer = !identical && ctx.ui.lastError == LoadText(kTxtFormatsDoNotMatch);
    const bool trouble = !identical && ((differences.empty() && !formatsDiffer) || ctx.ui.diskErrors > 0 ||
                                        CliUserInterface::Interrupted());
    if (args.Has("--json")) {
      Json document = JsonDocument();
      document["image"] = file;
      document["drive"] = std::string(1, static_cast<char>('A' + drive)) + ":";
      document["result"] = identical ? "identical" : trouble ? "trouble" : "different";
      document["differences"] = Json::array();
      for (const auto& [cylinder, head] : differences)
        document["differences"].push_back(Json{{"cylinder", cylinder}, {"head", head}});
      document["formats_differ"] = formatsDiffer;
      document["disk_errors"] = ctx.ui.diskErrors;
      PrintJson(ctx.out, document);
    }
    if (identical) return kExitOk;
    if (trouble) {
      ctx.Fail("the disk could not be compared with " + file);
      return kExitTrouble;
    }
    ctx.Fail("the disk does not hold the image " + file);
    return kExitDifferent;
  }
};

}  // namespace

std::unique_ptr<Command> MakeWriteDiskCommand() { return std::make_unique<WriteDiskCommandLine>(); }
std::unique_ptr<Command> MakeCompareCommand() { return std::make_unique<CompareCommand>(); }

}  // namespace kvx::cli
