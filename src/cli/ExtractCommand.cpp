// kavornix-cli extract FILE [PATTERNS...] -d DIR: files and trees out of an image.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/Extract.h"
#include "imagefile/ImageFileView.h"
#include "shell/PathUtils.h"

#include <algorithm>
#include <filesystem>

namespace kvx::cli {

namespace {

class ExtractCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "extract",
            .summary = "copy files and directories out of an image",
            .synopsis = {"FILE [PATTERN...]"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "PATTERN...",
                           .help = "names to extract, such as README.TXT, *.TXT or \\GAMES\\*.* (quote it for "
                                   "the shell); without one, the whole root directory"}},
            .description = "Copies files and directories out of an image into a host directory. Existing host "
                           "files are replaced as --overwrite says. Every file that cannot be extracted is named "
                           "on standard error with the reason.",
            .options = {{"Options",
                         {{.name = "--directory", .shortName = 'd', .value = "DIR",
                           .help = "where the files go (default: the current directory)",
                           .kind = options::ValueKind::kDirectory},
                          {.name = "--method", .value = "none|flat|create",
                           .help = "directories: create (default) recreates them, flat puts every file in DIR, "
                                   "none leaves them out",
                           .choices = {"none", "flat", "create"}}}}}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.empty()) return ctx.UsageError("extract needs FILE", Usage());
    const std::string method = args.Value("--method").value_or("create");
    ExtractMethod how;
    if (method == "create") how = ExtractMethod::Create;
    else if (method == "flat") how = ExtractMethod::Flat;
    else if (method == "none") how = ExtractMethod::None;
    else return ctx.UsageError("--method takes none, flat or create", Usage());
    const std::string target = args.Value("-d").value_or(".");
    std::error_code ec;
    if (!std::filesystem::is_directory(target, ec)) return ctx.Fail("no directory " + target);

    ImageFileView image;
    if (!OpenImageToRead(ctx, pos[0], image) || !RequireTree(ctx, pos[0], image)) return kExitFailed;
    std::vector<std::string> patterns(pos.begin() + 1, pos.end());
    if (patterns.empty()) patterns.push_back("*.*");
    bool failed = false;
    for (const std::string& argument : patterns) {
      const auto [dir, pattern] = SplitImagePath(argument);
      if (!ChangeToImagePath(ctx, image, dir)) {
        failed = true;
        continue;
      }
      std::vector<ListEntry> items;
      image.FillListEntries(kSortDiskOrder, items);
      const std::vector<ListEntry> named = EntriesNamed(pattern.empty() ? "*" : pattern, items, image.codePage);
      for (ListEntry& item : items)
        item.selected = std::any_of(named.begin(), named.end(),
                                    [&](const ListEntry& n) { return n.nodeIndex == item.nodeIndex; });
      if (named.empty()) {
        ctx.Fail("nothing in the image matches " + argument);
        failed = true;
        continue;
      }
      const TransferOutcome outcome = ExtractEntries(ctx.ui, image, items, target, how, how, true);
      failed = failed || outcome.failed > 0 || outcome.stopped;
      if (outcome.stopped) break;
    }
    return failed ? kExitFailed : kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeExtractCommand() { return std::make_unique<ExtractCommand>(); }

}  // namespace kvx::cli
