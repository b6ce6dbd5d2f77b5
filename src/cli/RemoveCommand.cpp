// kavornix-cli rm FILE \PATH...: deletes files and empty directories.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/HostNames.h"
#include "image/ImageEdits.h"
#include "image/ImageStore.h"
#include "image/SelectPattern.h"

namespace kvx::cli {

namespace {

class RemoveCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "rm",
            .summary = "delete files and empty directories in an image",
            .synopsis = {"FILE \\PATH..."},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "\\PATH...",
                           .help = "a file or an empty directory; its last part may be a pattern such as *.TXT or "
                                   "A*.* (quote it for the shell)"}},
            .description = "Deletes files and empty directories in an image and saves it.",
            .options = {ChangeOptions()}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.size() < 2) return ctx.UsageError("rm needs FILE and at least one PATH", Usage());
    int exitCode = 0;
    if (ChangeOptionsConflict(ctx, args, Usage(), exitCode)) return exitCode;
    ImageStore image;
    ImageForChange loaded;
    if (!LoadForChange(ctx, pos[0], image, loaded) || !MayWriteOutput(ctx, args, loaded)) return kExitFailed;

    bool changed = false, failed = false;
    for (std::size_t i = 1; i < pos.size(); ++i) {
      const auto [dir, name] = SplitImagePath(pos[i]);
      if (!ChangeToImagePath(ctx, image, dir)) {
        failed = true;
        continue;
      }
      std::vector<ListEntry> items, targets;
      image.FillListEntries(kSortDiskOrder, items);
      for (const ListEntry& item : items)
        if (item.displayName != ".." && NameMatches(name, item, image.codePage)) targets.push_back(item);
      if (targets.empty()) {
        ctx.Fail("no " + pos[i] + " in the image");
        failed = true;
        continue;
      }
      const DeleteOutcome outcome = DeleteEntries(ctx.ui, image, targets, targets, false);
      // A run that failed part-way may have deleted the entries before.
      if (outcome == DeleteOutcome::Deleted || outcome == DeleteOutcome::Failed) changed = true;
      if (outcome != DeleteOutcome::Deleted) failed = true;
    }
    if ((changed || args.Has("-o")) && !SaveChanged(ctx, args, loaded, image)) return kExitFailed;
    return failed ? kExitFailed : kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeRemoveCommand() { return std::make_unique<RemoveCommand>(); }

}  // namespace kvx::cli
