// kavornix-cli new FILE [--format F]: an empty, formatted image file.

#include "Command.h"
#include "CommandList.h"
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
  const char* Name() const override { return "new"; }
  const char* Summary() const override { return "create an empty image file"; }
  std::string Usage() const override {
    return "new FILE [--format FORMAT] [--truncate] [--force]\n"
           "  FORMAT: 160K 180K 320K 360K 720K 1.2M 1.44M (default) 2.88M 820K 1.72M,\n"
           "          or a choice text such as \"1.44 Mb\"\n"
           "  --truncate  write only up to the end of the root directory's cylinder\n"
           "  --force     replace an existing file";
  }
  std::vector<OptionSpec> Options() const override {
    return {{"--format", true, "-f"}, {"--truncate", false, ""}};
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
