// kavornix-cli read-disk A: -o FILE: a whole floppy into an image file.

#include "CommandList.h"
#include "DiskAccess.h"
#include "ImageAccess.h"

#include "floppy/DiskCommands.h"
#include "image/ImageStore.h"

namespace kvx::cli {

namespace {

class ReadDiskCommandLine : public Command {
public:
  const char* Name() const override { return "read-disk"; }
  const char* Summary() const override { return "read a floppy into an image file"; }
  std::string Usage() const override {
    return std::string("read-disk A:|B: -o FILE [--all-tracks] [--truncate|--full] [--force]\n"
                       "  --all-tracks  read every track, also where the disk holds no data\n"
                       "                (default: the IgnoreRead setting decides)\n"
                       "  --truncate    cut the file after the last cylinder that holds data\n"
                       "  --full        write the whole disk (default)\n"
                       "  --force       replace FILE when it exists\n") +
           kDriveUsage;
  }
  std::vector<OptionSpec> Options() const override {
    std::vector<OptionSpec> options = {
        {"-o", true, "--output"}, {"--all-tracks", false, ""}, {"--truncate", false, ""}, {"--full", false, ""}};
    for (const OptionSpec& o : DriveOptions()) options.push_back(o);
    return options;
  }
  int Run(Context& ctx, const Arguments& args) override {
    std::uint8_t drive = 0;
    if (args.positional().size() != 1 || !ParseDriveLetter(args.positional()[0], drive))
      return ctx.UsageError("read-disk needs the drive, A: or B:", Usage());
    const auto out = args.Value("-o");
    if (!out || out->empty()) return ctx.UsageError("read-disk needs -o FILE", Usage());
    int code = kExitOk;
    if (ChangeOptionsConflict(ctx, args, Usage(), code)) return code;
    if (!MayWriteFile(ctx, *out)) return kExitFailed;
    Drives drives;
    if (!SetUpDrives(ctx, args, drives)) return kExitFailed;
    if (args.Has("--all-tracks")) drives.settings.ignoreRead = false;

    ImageStore image(&ctx.ui);
    image.codePage = ctx.codePage;
    CommandImage held(image);
    CurrentImage current = held.Current();
    if (!ReadDiskCommand(ctx.ui, *drives.system, drive, current, {})) return ctx.Fail("the disk was not read");
    return SaveImage(ctx, *out, args.Has("--truncate"), image) ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeReadDiskCommand() { return std::make_unique<ReadDiskCommandLine>(); }

}  // namespace kvx::cli
