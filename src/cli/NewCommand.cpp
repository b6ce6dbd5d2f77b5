// kavornix-cli new FILE [--format F] [--label L] [--serial S]: an empty, formatted image file.

#include "Command.h"
#include "CommandList.h"
#include "EmptyVolume.h"
#include "ImageAccess.h"

#include "image/ImageStore.h"

#include <ostream>

namespace kvx::cli {

namespace {

class NewCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "new",
            .summary = "create an empty image file",
            .synopsis = {"FILE"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile}},
            .description = "Creates an empty, formatted image file. An existing file is replaced only with --force "
                           "(or an answer on a terminal).",
            .options = {{"Options", [] {
                           auto own = EmptyVolumeOptions();
                           own.push_back({.name = "--truncate",
                                          .help = "write only up to the end of the root directory's cylinder"});
                           return own;
                         }()}}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    if (args.positional().size() != 1) return ctx.UsageError("new needs one FILE", Usage());
    const std::string& path = args.positional()[0];
    EmptyVolume volume;
    int code = kExitOk;
    if (!volume.Parse(ctx, args, Usage(), code)) return code;
    if (!MayWriteFile(ctx, path)) return kExitFailed;
    ImageStore image(&ctx.ui);
    if (!volume.Create(ctx, image)) return kExitFailed;
    return SaveImage(ctx, path, args.Has("--truncate"), image) ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeNewCommand() { return std::make_unique<NewCommand>(); }

}  // namespace kvx::cli
