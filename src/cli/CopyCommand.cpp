// kavornix-cli copy SRC DST: loads an image file of any kind (a foreign
// header is dropped) and saves it raw, whole or truncated, or as ImageDisk.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/ImageStore.h"

namespace kvx::cli {

namespace {

class CopyCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "copy",
            .summary = "copy an image file as a raw or ImageDisk file",
            .synopsis = {"SRC DST"},
            .arguments = {{.name = "SRC", .kind = options::ValueKind::kFile},
                          {.name = "DST", .kind = options::ValueKind::kFile}},
            .description = "Copies the image in SRC to DST. SRC is a raw image (a header of another program in "
                           "front of the boot sector is left out) or an ImageDisk, Teledisk, gzip or zip file; DST "
                           "is written raw, or as ImageDisk when its name ends in .imd (always the whole disk). An "
                           "existing DST, and an image with damaged sectors, are written only with --force (or "
                           "an answer on a terminal).",
            .options = {{"Options",
                         {{.name = "--truncate", .help = "cut the copy after the last cylinder that holds data"},
                          {.name = "--full", .help = "write the whole image (default)"}}}}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    if (args.positional().size() != 2) return ctx.UsageError("copy needs SRC and DST", Usage());
    if (args.Has("--truncate") && args.Has("--full"))
      return ctx.UsageError("--truncate and --full exclude each other", Usage());
    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, args.positional()[0], image)) return kExitFailed;
    if (!SameFile(args.positional()[0], args.positional()[1]) && !MayWriteFile(ctx, args.positional()[1]))
      return kExitFailed;
    return SaveImage(ctx, args.positional()[1], args.Has("--truncate"), image, args.Has("--force")) ? kExitOk
                                                                                                  : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeCopyCommand() { return std::make_unique<CopyCommand>(); }

}  // namespace kvx::cli
