// kavornix-cli rm [-r] FILE \PATH...: deletes files and empty directories, or
// with -r whole directory trees.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/ImageEdits.h"
#include "image/ImageStore.h"

#include <algorithm>
#include <ostream>

namespace kvx::cli {

namespace {

class RemoveCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "rm",
            .summary = "delete files and directories in an image",
            .synopsis = {"FILE \\PATH...", "-r FILE \\PATH..."},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "\\PATH...",
                           .help = "a file or an empty directory (with -r any directory); its last part may be a "
                                   "pattern such as *.TXT or A*.* (quote it for the shell)"}},
            .description = "Deletes files and empty directories in an image and saves it; with -r a directory "
                           "goes with everything below it. Read-only files are deleted as the others are.",
            .options = {{"Options",
                         {{.name = "--recursive", .shortName = 'r',
                           .help = "delete directories with everything below them",
                           .aliases = {"-R"}}}},
                        ChangeOptions()}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.size() < 2) return ctx.UsageError("rm needs FILE and at least one PATH", Usage());
    int exitCode = 0;
    if (ChangeOptionsConflict(ctx, args, Usage(), exitCode)) return exitCode;
    ImageStore image;
    ImageForChange loaded;
    if (!LoadForChange(ctx, pos[0], image, loaded) || !MayWriteOutput(ctx, args, loaded)) return kExitFailed;

    const bool recursive = args.Has("--recursive");
    bool changed = false, failed = false;
    for (std::size_t i = 1; i < pos.size(); ++i) {
      std::vector<ListEntry> targets;
      if (!MatchingEntries(ctx, image, pos[i], targets)) {
        failed = true;
        continue;
      }
      if (recursive) {
        // Deleting a node moves the ones after it: the last go first.
        std::sort(targets.begin(), targets.end(),
                  [](const ListEntry& a, const ListEntry& b) { return a.nodeIndex > b.nodeIndex; });
        for (const ListEntry& item : targets) {
          if (Status gone = DeleteTree(image, item.nodeIndex); !gone) {
            ctx.Fail(Explain("cannot delete " + item.displayName, gone));
            failed = true;
            continue;
          }
          changed = true;
        }
        continue;
      }
      const DeleteOutcome outcome = DeleteEntries(ctx.ui, image, targets, targets, false);
      // A run that failed part-way may have deleted the entries before.
      if (outcome == DeleteOutcome::Deleted || outcome == DeleteOutcome::Failed) changed = true;
      if (outcome == DeleteOutcome::NonEmptyDirectory)
        ctx.err << "kavornix-cli: rm -r deletes a directory with everything below it\n";
      if (outcome != DeleteOutcome::Deleted) failed = true;
    }
    if ((changed || args.Has("-o")) && !SaveChanged(ctx, args, loaded, image)) return kExitFailed;
    return failed ? kExitFailed : kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeRemoveCommand() { return std::make_unique<RemoveCommand>(); }

}  // namespace kvx::cli
