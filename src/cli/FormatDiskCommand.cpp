// kavornix-cli format A: [--format F]: a floppy formatted with an empty file
// system in one step.

#include "CommandList.h"
#include "DiskAccess.h"
#include "EmptyVolume.h"

#include "floppy/DiskCommands.h"
#include "image/ImageStore.h"

namespace kvx::cli {

namespace {

class FormatDiskCommand : public Command {
public:
  options::CommandDef Definition() const override {
    auto own = EmptyVolumeOptions();
    own.push_back({.name = "--no-verify", .help = "do not verify the tracks after formatting them"});
    return {.name = "format",
            .summary = "format a floppy with an empty file system",
            .synopsis = {"A:|B: [--format FORMAT]"},
            .arguments = {{.name = "A:|B:", .kind = options::ValueKind::kDrive}},
            .description = "Formats every track of the floppy in the drive and writes an empty file system on "
                           "it, as write-disk --reformat writes an image new makes. A floppy with files on it is "
                           "formatted only with --yes or --write-over yes (or an answer on a terminal).",
            .options = {{"Options", own}, DriveOptions()}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    std::uint8_t drive = 0;
    if (args.positional().size() != 1 || !ParseDriveLetter(args.positional()[0], drive))
      return ctx.UsageError("give the drive A: or B:", Usage());
    EmptyVolume volume;
    int code = kExitOk;
    if (!volume.Parse(ctx, args, Usage(), code)) return code;
    ImageStore image(&ctx.ui);
    if (!volume.Create(ctx, image)) return kExitFailed;
    Drives drives;
    if (!SetUpDrives(ctx, args, drives)) return kExitFailed;
    // Every track is formatted, also those the empty file system leaves unused.
    drives.settings.ignoreWrite = false;
    if (args.Has("--no-verify")) drives.settings.verify = false;
    ctx.ui.operationBytes = image.imageSize;
    if (!WriteDiskCommand(ctx.ui, *drives.system, drive, true, image).done)
      return ctx.Fail("the disk was not formatted");
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeFormatDiskCommand() { return std::make_unique<FormatDiskCommand>(); }

}  // namespace kvx::cli
