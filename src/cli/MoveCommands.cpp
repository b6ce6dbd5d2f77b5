// kavornix-cli ren FILE \PATH NEWNAME and mv FILE \SRC... \DEST: renaming
// and moving entries inside an image. Nothing is copied: entries move, their
// clusters stay.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/ImageStore.h"
#include "image/MoveEntry.h"

#include <algorithm>

namespace kvx::cli {

namespace {

// Why a rename or move failed, in one phrase.
std::string Why(const Status& status) {
  switch (status.cause()) {
    case Cause::InvalidName:
      return status.subject() + " is no name an entry can have" +
             (status.detail().empty() ? std::string() : " (it holds " + status.detail() + ")");
    case Cause::Unsupported: return "a directory cannot go into itself or a directory below it";
    case Cause::NotFound: return ". and .. stay where they are";
    default: return status.Text();
  }
}

std::string PathOf(ImageStore& image, const ListEntry& item) {
  std::string path;
  image.GetCurrentPath(path);
  return (path == "\\" ? path : path + "\\") + item.displayName;
}

class RenameCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "ren",
            .summary = "rename a file or directory in an image",
            .synopsis = {"FILE \\PATH NEWNAME"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "\\PATH",
                           .help = "the file or directory; its last part may be a pattern that matches one entry"},
                          {.name = "NEWNAME", .help = "its new name, without a directory (mv moves entries)"}},
            .description = "Renames one entry in its directory and saves the image. The new name gets a long and "
                           "a short name as a copied file does (--short-names: only a short one); attributes, "
                           "dates and contents stay. Changing only the case of a name works too.",
            .options = {ChangeOptions()}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.size() != 3) return ctx.UsageError("ren needs FILE, PATH and NEWNAME", Usage());
    if (pos[2].find_first_of("\\/") != std::string::npos)
      return ctx.UsageError("NEWNAME is a name, not a path (mv moves entries to another directory)", Usage());
    int exitCode = 0;
    if (ChangeOptionsConflict(ctx, args, Usage(), exitCode)) return exitCode;
    ImageStore image;
    ImageForChange loaded;
    if (!LoadForChange(ctx, pos[0], image, loaded) || !MayWriteOutput(ctx, args, loaded)) return kExitFailed;

    if (pos[1].find_first_not_of("\\/") == std::string::npos)
      return ctx.Fail("the root directory has no name to change");
    std::vector<ListEntry> found;
    if (!MatchingEntries(ctx, image, pos[1], found)) return kExitFailed;
    if (found.size() > 1)
      return ctx.Fail(pos[1] + " matches " + std::to_string(found.size()) + " entries; ren renames one");
    if (Status renamed = RenameNode(image, found[0].nodeIndex, pos[2]); !renamed)
      return ctx.Fail("cannot rename " + PathOf(image, found[0]) + ": " + Why(renamed));
    return SaveChanged(ctx, args, loaded, image) ? kExitOk : kExitFailed;
  }
};

class MoveCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "mv",
            .summary = "move files and directories to another directory of an image",
            .synopsis = {"FILE \\SOURCE... \\DIR", "FILE \\SOURCE \\DIR\\NEWNAME"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "\\SOURCE...",
                           .help = "a file or directory; its last part may be a pattern such as '*.TXT'"},
                          {.name = "\\DIR", .help = "the directory they go to, or for one SOURCE its new path"}},
            .description = "Moves entries to another directory of the image and saves it; a moved directory "
                           "takes everything below it along. Nothing is copied: the entries move and their "
                           "contents stay where they are. When the last path is no directory and one entry is "
                           "moved, its last part is the entry's new name. A name that is taken in the directory "
                           "moved to is refused, and so is moving a directory into itself.",
            .options = {ChangeOptions()}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.size() < 3) return ctx.UsageError("mv needs FILE, at least one SOURCE and where they go", Usage());
    int exitCode = 0;
    if (ChangeOptionsConflict(ctx, args, Usage(), exitCode)) return exitCode;
    ImageStore image;
    ImageForChange loaded;
    if (!LoadForChange(ctx, pos[0], image, loaded) || !MayWriteOutput(ctx, args, loaded)) return kExitFailed;

    // Where to: an existing directory, or for one entry the directory and its new name.
    const std::vector<std::string> sources(pos.begin() + 1, pos.end() - 1);
    const std::string& destination = pos.back();
    std::string newName;
    if (!EnterImagePath(image, destination)) {
      const auto [dir, name] = SplitImagePath(destination);
      if (sources.size() != 1) return ctx.Fail("no directory " + destination + " in the image");
      if (!EnterImagePath(image, dir)) return ctx.Fail("no directory " + dir + " in the image");
      newName = name;
    }
    NodeArray& target = *image.currentNodes;

    const std::uint64_t writesBefore = image.writeCount();
    bool failed = false;
    for (const std::string& source : sources) {
      std::vector<ListEntry> found;
      if (!MatchingEntries(ctx, image, source, found)) {
        failed = true;
        continue;
      }
      if (!newName.empty() && found.size() > 1) {
        ctx.Fail(source + " matches " + std::to_string(found.size()) + " entries; they go to a directory");
        failed = true;
        continue;
      }
      // Moving a node moves the ones after it: the last go first.
      std::sort(found.begin(), found.end(),
                [](const ListEntry& a, const ListEntry& b) { return a.nodeIndex > b.nodeIndex; });
      for (const ListEntry& item : found) {
        if (Status moved = MoveNode(image, item.nodeIndex, target, newName); !moved) {
          ctx.Fail("cannot move " + PathOf(image, item) + ": " + Why(moved));
          failed = true;
        }
      }
    }
    const bool changed = image.writeCount() != writesBefore;
    if ((changed || args.Has("-o")) && !SaveChanged(ctx, args, loaded, image)) return kExitFailed;
    return failed ? kExitFailed : kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeRenameCommand() { return std::make_unique<RenameCommand>(); }
std::unique_ptr<Command> MakeMoveCommand() { return std::make_unique<MoveCommand>(); }

}  // namespace kvx::cli
