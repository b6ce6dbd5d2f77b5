// kavornix-cli mkdir FILE \PATH: a new directory in an image.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/ImageEdits.h"
#include "image/ImageStore.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

namespace kvx::cli {

namespace {

class MakeDirCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "mkdir",
            .summary = "create a directory in an image",
            .synopsis = {"FILE \\PATH"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "\\PATH", .help = "the new directory; the directories above it must exist"}},
            .description = "Creates a directory in an image and saves it.",
            .options = {ChangeOptions()}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.size() != 2) return ctx.UsageError("mkdir needs FILE and one PATH", Usage());
    int exitCode = 0;
    if (ChangeOptionsConflict(ctx, args, Usage(), exitCode)) return exitCode;
    const auto [dir, name] = SplitImagePath(pos[1]);
    if (name.empty()) return ctx.UsageError("mkdir needs the name of the new directory", Usage());
    ImageStore image;
    ImageForChange loaded;
    if (!LoadForChange(ctx, pos[0], image, loaded) || !MayWriteOutput(ctx, args, loaded) ||
        !ChangeToImagePath(ctx, image, dir))
      return kExitFailed;
    if (Status made = MakeDirectory(image, name); !made)
      return ctx.Fail(Explain(FormatTextId(kTxtCannotCreateDirectory, {name}), made));
    return SaveChanged(ctx, args, loaded, image) ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeMakeDirCommand() { return std::make_unique<MakeDirCommand>(); }

}  // namespace kvx::cli
