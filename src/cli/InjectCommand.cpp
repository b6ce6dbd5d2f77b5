// kavornix-cli inject FILE HOSTPATH...: host files and directory trees into an image.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/ImageStore.h"
#include "image/Inject.h"

#include <string>

namespace kvx::cli {

namespace {

class InjectCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "inject",
            .summary = "copy host files and directories into an image",
            .synopsis = {"FILE HOSTPATH..."},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "HOSTPATH...",
                           .help = "a file, or a directory copied with everything below it",
                           .kind = options::ValueKind::kFile}},
            .description = "Copies host files and directory trees into an image and saves it. Files of the same "
                           "name in the image are replaced as --replace says. A directory given as DIR/. puts "
                           "its contents into the image directory. Every file that cannot be injected is named "
                           "on standard error with the reason; with -o the output is written even when nothing "
                           "changed.",
            .options = {{"Options",
                         {{.name = "--into", .value = "\\DIR",
                           .help = "directory of the image to copy into (default: the root)"}}},
                        ChangeOptions()}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.size() < 2) return ctx.UsageError("inject needs FILE and at least one HOSTPATH", Usage());
    int exitCode = 0;
    if (ChangeOptionsConflict(ctx, args, Usage(), exitCode)) return exitCode;
    ImageStore image;
    ImageForChange loaded;
    if (!LoadForChange(ctx, pos[0], image, loaded) || !MayWriteOutput(ctx, args, loaded)) return kExitFailed;
    if (args.Has("--into") && !ChangeToImagePath(ctx, image, *args.Value("--into"))) return kExitFailed;
    const std::vector<std::string> paths(pos.begin() + 1, pos.end());
    const TransferOutcome result = InjectHostPaths(ctx.ui, image, paths, false, true);
    // With -o the output exists afterwards, changed or not.
    if ((result.done > 0 || args.Has("-o")) && !SaveChanged(ctx, args, loaded, image)) return kExitFailed;
    return result.failed == 0 && !result.stopped ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeInjectCommand() { return std::make_unique<InjectCommand>(); }

}  // namespace kvx::cli
