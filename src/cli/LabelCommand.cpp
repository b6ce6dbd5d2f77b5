// kavornix-cli label FILE [TEXT | --clear]: shows, sets or removes the volume label.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/ImageEdits.h"
#include "image/ImageStore.h"
#include "shell/CodePage.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <ostream>

namespace kvx::cli {

namespace {

class LabelCommand : public Command {
public:
  options::CommandDef Definition() const override {
    options::OptionGroup own{"Options", {{.name = "--clear", .help = "remove the label"}}};
    return {.name = "label",
            .summary = "show, set or remove the volume label of an image",
            .synopsis = {"FILE [TEXT]"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "TEXT", .help = "the new label, put in upper case, at most 11 characters"}},
            .description = "Without TEXT or --clear the label is shown; otherwise it is set or removed and the "
                           "image saved.",
            .options = {own, ChangeOptions()}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.empty() || pos.size() > 2 || (pos.size() == 2 && args.Has("--clear")))
      return ctx.UsageError("label needs FILE and at most one of TEXT and --clear", Usage());
    int exitCode = 0;
    if (ChangeOptionsConflict(ctx, args, Usage(), exitCode)) return exitCode;
    std::optional<std::string> label;
    if (pos.size() == 2) {
      std::string text, error;
      if (!ParseLabel(pos[1], ctx.codePage, text, error)) return ctx.UsageError(error, Usage());
      if (!text.empty()) label = text;
    }
    ImageStore image;
    ImageForChange loaded;
    if (!LoadForChange(ctx, pos[0], image, loaded)) return kExitFailed;
    if (pos.size() == 1 && !args.Has("--clear")) {
      std::string current;
      if (image.GetVolumeLabel(current)) ctx.out << TrimRight(OemToUtf8(current, image.codePage)) << "\n";
      return kExitOk;
    }
    if (!MayWriteOutput(ctx, args, loaded)) return kExitFailed;
    if (Status set = SetVolumeLabel(image, label); !set) return ctx.Fail(Explain(LoadText(kTxtCannotChangeLabel), set));
    return SaveChanged(ctx, args, loaded, image) ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeLabelCommand() { return std::make_unique<LabelCommand>(); }

}  // namespace kvx::cli
