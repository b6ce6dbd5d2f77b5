// kavornix-cli defrag FILE and convert FILE --format F: the image rebuilt with
// every file contiguous, in its own format or another one.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/ConvertImage.h"
#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

namespace kvx::cli {

namespace {

class ConvertCommand : public Command {
public:
  explicit ConvertCommand(bool changeFormat) : change_(changeFormat) {}
  const char* Name() const override { return change_ ? "convert" : "defrag"; }
  const char* Summary() const override {
    return change_ ? "convert an image to another floppy format" : "defragment an image";
  }
  std::string Usage() const override {
    return std::string(change_ ? "convert FILE --format FORMAT [-o OUT] [--truncate | --full]\n"
                                 "  FORMAT: 160K 180K 320K 360K 720K 1.2M 1.44M 2.88M 820K 1.72M\n"
                               : "defrag FILE [-o OUT] [--truncate | --full]\n") +
           kChangeUsage;
  }
  std::vector<OptionSpec> Options() const override {
    auto options = ChangeOptions();
    if (change_) options.push_back({"--format", true, "-f"});
    return options;
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.size() != 1) return ctx.UsageError(std::string(Name()) + " needs one FILE", Usage());
    int exitCode = 0;
    if (ChangeOptionsConflict(ctx, args, Usage(), exitCode)) return exitCode;
    std::size_t row = 0;
    if (change_) {
      if (!args.Has("--format")) return ctx.UsageError("convert needs --format", Usage());
      const auto found = FindFormatRow(*args.Value("--format"));
      if (!found) return ctx.UsageError("unknown format " + *args.Value("--format"), Usage());
      row = *found;
    }
    ImageStore image;
    ImageForChange loaded;
    if (!LoadForChange(ctx, pos[0], image, loaded) || !MayWriteOutput(ctx, args, loaded)) return kExitFailed;
    ImageStore rebuilt(&ctx.ui);
    rebuilt.codePage = image.codePage;
    if (Status converted = ConvertImage(image, rebuilt, change_, row); !converted)
      return ctx.Fail(Explain(LoadText(kTxtCannotChangeFormat), converted));
    return SaveChanged(ctx, args, loaded, rebuilt) ? kExitOk : kExitFailed;
  }

private:
  bool change_;
};

}  // namespace

std::unique_ptr<Command> MakeDefragCommand() { return std::make_unique<ConvertCommand>(false); }
std::unique_ptr<Command> MakeConvertCommand() { return std::make_unique<ConvertCommand>(true); }

}  // namespace kvx::cli
