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
  const char* Name() const override { return "mkdir"; }
  const char* Summary() const override { return "create a directory in an image"; }
  std::string Usage() const override { return "mkdir FILE \\PATH [-o OUT] [--truncate | --full]\n" + std::string(kChangeUsage); }
  std::vector<OptionSpec> Options() const override { return ChangeOptions(); }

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
