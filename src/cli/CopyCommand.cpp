// kavornix-cli copy SRC DST: loads an image file (a foreign header is
// dropped) and saves it, whole or truncated.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/ImageStore.h"

namespace kvx::cli {

namespace {

class CopyCommand : public Command {
public:
  const char* Name() const override { return "copy"; }
  const char* Summary() const override { return "copy an image file, dropping a foreign header"; }
  std::string Usage() const override {
    return "copy SRC DST [--truncate | --full] [--force]\n"
           "  --truncate  cut the copy after the last cylinder that holds data\n"
           "  --full      write the whole image (default)\n"
           "  --force     replace DST when it exists";
  }
  std::vector<OptionSpec> Options() const override { return {{"--truncate", false, ""}, {"--full", false, ""}}; }
  int Run(Context& ctx, const Arguments& args) override {
    if (args.positional().size() != 2) return ctx.UsageError("copy needs SRC and DST", Usage());
    if (args.Has("--truncate") && args.Has("--full"))
      return ctx.UsageError("--truncate and --full exclude each other", Usage());
    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, args.positional()[0], image)) return kExitFailed;
    if (!SameFile(args.positional()[0], args.positional()[1]) && !MayWriteFile(ctx, args.positional()[1]))
      return kExitFailed;
    return SaveImage(ctx, args.positional()[1], args.Has("--truncate"), image) ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeCopyCommand() { return std::make_unique<CopyCommand>(); }

}  // namespace kvx::cli
