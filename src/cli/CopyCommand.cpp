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
  const char* Name() const override { return "copy"; }
  const char* Summary() const override { return "copy an image file as a raw or ImageDisk file"; }
  std::string Usage() const override {
    return "copy SRC DST [--truncate | --full] [--force]\n"
           "  SRC is a raw image (a foreign header is dropped) or an ImageDisk, Teledisk,\n"
           "  gzip or zip file; DST is written raw, or as ImageDisk when its name ends\n"
           "  in .imd (always the whole disk)\n"
           "  --truncate  cut the copy after the last cylinder that holds data\n"
           "  --full      write the whole image (default)\n"
           "  --force     write it even when it has damaged sectors";
  }
  std::vector<OptionSpec> Options() const override {
    return {{"--truncate", false, ""}, {"--full", false, ""}, {"--force", false, ""}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    if (args.positional().size() != 2) return ctx.UsageError("copy needs SRC and DST", Usage());
    if (args.Has("--truncate") && args.Has("--full"))
      return ctx.UsageError("--truncate and --full exclude each other", Usage());
    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, args.positional()[0], image)) return kExitFailed;
    return SaveImage(ctx, args.positional()[1], args.Has("--truncate"), image, args.Has("--force")) ? kExitOk
                                                                                                  : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeCopyCommand() { return std::make_unique<CopyCommand>(); }

}  // namespace kvx::cli
