// kavornix-cli new FILE [--format F]: an empty, formatted image file.

#include "Command.h"
#include "CommandList.h"
#include "FormatNames.h"
#include "ImageAccess.h"

#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "shell/PathUtils.h"

#include <ostream>

namespace kvx::cli {

namespace {

class NewCommand : public Command {
public:
  options::CommandSpec Spec() const override {
    return {.name = "new",
            .summary = "create an empty image file",
            .synopsis = {"FILE"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile}},
            .description = "Creates an empty, formatted image file. An existing file is replaced only with --force "
                           "(or an answer on a terminal).",
            .options = {{"Options",
                         {{.name = "--format", .shortName = 'f', .value = "FORMAT",
                           .help = "the floppy format: " + FormatNameList() +
                                   " (default 1.44M), or a choice text such as \"1.44 Mb\"",
                           .choices = FormatNames()},
                          {.name = "--truncate", .help = "write only up to the end of the root directory's cylinder"}}}}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    if (args.positional().size() != 1) return ctx.UsageError("new needs one FILE", Usage());
    const std::string& path = args.positional()[0];
    const auto row = FindFormatRow(args.Value("--format").value_or("1.44M"));
    if (!row) return ctx.UsageError("unknown format " + *args.Value("--format"), Usage());
    if (!MayWriteFile(ctx, path)) return kExitFailed;
    ImageStore image(&ctx.ui);
    if (!CreateEmptyImage(image, *row)) return kExitFailed;
    return SaveImage(ctx, path, args.Has("--truncate"), image) ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeNewCommand() { return std::make_unique<NewCommand>(); }

}  // namespace kvx::cli
