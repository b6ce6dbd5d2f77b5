// kavornix-cli defrag FILE and convert FILE --format F: the image rebuilt with
// every file contiguous, in its own format or another one.

#include "Command.h"
#include "CommandList.h"
#include "FormatNames.h"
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
  options::CommandDef Definition() const override {
    options::CommandDef def{.name = change_ ? "convert" : "defrag",
                              .summary = change_ ? "convert an image to another floppy format" : "defragment an image",
                              .synopsis = {"FILE"},
                              .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile}},
                              .description = std::string(change_ ? "Rebuilds the image in another floppy format, "
                                                                   "every file in one piece, and saves it."
                                                                 : "Rebuilds the image with every file in one "
                                                                   "piece and saves it.") +
                                             " A damaged image (a file longer than its chain of clusters, "
                                             "clusters shared by two files) is refused, not rewritten. An existing "
                                             "-o OUT is replaced only with --force.",
                              .options = {ChangeOptions()}};
    if (change_)
      def.options.insert(def.options.begin(),
                          {"Options",
                           {{.name = "--format", .shortName = 'f', .value = "FORMAT",
                             .help = "the new floppy format (needed): " + FormatNameList(),
                             .choices = FormatNames()}}});
    return def;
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
