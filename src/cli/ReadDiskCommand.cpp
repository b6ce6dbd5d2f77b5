// kavornix-cli read-disk A: FILE: a whole floppy into an image file.

#include "CommandList.h"
#include "DiskAccess.h"
#include "ImageAccess.h"

#include "floppy/DiskCommands.h"
#include "image/ImageStore.h"

namespace kvx::cli {

namespace {

class ReadDiskCommandLine : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "read-disk",
            .summary = "read a floppy into an image file",
            .synopsis = {"A:|B: FILE"},
            .arguments = {{.name = "A:|B:", .kind = options::ValueKind::kDrive},
                          {.name = "FILE", .help = "the image file to write", .kind = options::ValueKind::kFile}},
            .description = "Reads the whole floppy in the drive into an image file. An existing file is replaced "
                           "only with --force (or an answer on a terminal).",
            .options = {{"Options",
                         {{.name = "--output", .shortName = 'o', .value = "FILE",
                           .help = "the image file to write, instead of the FILE argument",
                           .kind = options::ValueKind::kFile},
                          {.name = "--all-tracks",
                           .help = "read every track, also where the disk holds no data (default: the IgnoreRead "
                                   "setting decides)"},
                          {.name = "--truncate", .help = "cut the file after the last cylinder that holds data"},
                          {.name = "--full", .help = "write the whole disk (default)"}}},
                        DriveOptions()}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    std::uint8_t drive = 0;
    const auto& pos = args.positional();
    if (pos.empty() || pos.size() > 2 || !ParseDriveLetter(pos[0], drive))
      return ctx.UsageError("read-disk needs the drive, A: or B:, then FILE", Usage());
    if (pos.size() == 2 && args.Has("-o")) return ctx.UsageError("give FILE or -o FILE, not both", Usage());
    const auto out = pos.size() == 2 ? pos[1] : args.Value("-o");
    if (!out || out->empty()) return ctx.UsageError("read-disk needs FILE", Usage());
    int code = kExitOk;
    if (ChangeOptionsConflict(ctx, args, Usage(), code)) return code;
    if (!MayWriteFile(ctx, *out)) return kExitFailed;
    Drives drives;
    if (!SetUpDrives(ctx, args, drives)) return kExitFailed;
    if (args.Has("--all-tracks")) drives.settings.ignoreRead = false;

    ImageStore image(&ctx.ui);
    image.codePage = ctx.codePage;
    if (!ReadDiskCommand(ctx.ui, *drives.system, drive, image, nullptr).done)
      return ctx.Fail("the disk was not read");
    return SaveImage(ctx, *out, args.Has("--truncate"), image) ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeReadDiskCommand() { return std::make_unique<ReadDiskCommandLine>(); }

}  // namespace kvx::cli
