// kavornix-cli ls FILE [\DIR]: the entries of a directory of an image.

#include "Command.h"
#include "CommandList.h"
#include "DirectoryListing.h"
#include "ImageAccess.h"

#include "image/DosDateTime.h"
#include "image/ImageStore.h"
#include "image/TreeWalk.h"
#include "shell/CodePage.h"

#include <cstdio>
#include <ostream>

namespace kvx::cli {

namespace {

// Prints each directory's listing; with `recursive`, the walk goes into
// every subdirectory below.
class ListPrinter : public TreeVisitor {
public:
  ListPrinter(Context& ctx, bool recursive) : ctx_(ctx), recursive_(recursive) {}
  void BeginDirectory(const std::string& path, const std::vector<ListEntry>& items) override {
    std::uint64_t bytes = 0;
    ctx_.out << DirectoryListing(path, items, bytes);
    files += items.size();
    totalBytes += bytes;
  }
  Next Item(const ListEntry& item) override {
    return recursive_ && item.isDirectory ? Next::Enter : Next::Continue;
  }
  std::uint64_t files = 0, totalBytes = 0;

private:
  Context& ctx_;
  bool recursive_;
};

class ListCommand : public Command {
public:
  options::CommandSpec Spec() const override {
    return {.name = "ls",
            .summary = "list a directory of an image",
            .synopsis = {"FILE [\\DIR]"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "\\DIR",
                           .help = "directory inside the image, \"\\\" (the root) by default; '/' works too"}},
            .description = "Lists the entries of a directory of an image as the DIR command of DOS does: name, size or <DIR>, date "
                           "and time, then the volume label and the free space.",
            .options = {{"Options",
                         {{.name = "--sort", .value = "name|type|size|date",
                           .help = "order of the entries; directories come first (default: order on disk)",
                           .choices = {"name", "type", "size", "date"}},
                          {.name = "--recursive", .shortName = 'R',
                           .help = "list every subdirectory below as well"}}}}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.empty() || pos.size() > 2) return ctx.UsageError("ls needs FILE and at most one directory", Usage());
    const std::string sort = args.Value("--sort").value_or("");
    char key = kSortDiskOrder;
    if (sort.empty()) key = kSortDiskOrder;
    else if (sort == "name") key = kSortName;
    else if (sort == "type" || sort == "ext" || sort == "extension") key = kSortExtension;
    else if (sort == "size") key = kSortSize;
    else if (sort == "date") key = kSortDate;
    else return ctx.UsageError("unknown sort order " + sort, Usage());
    const bool recursive = args.Has("-R");

    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, pos[0], image) || !RequireTree(ctx, pos[0], image)) return kExitFailed;
    if (pos.size() == 2 && !ChangeToImagePath(ctx, image, pos[1])) return kExitFailed;

    std::string label;
    if (image.GetVolumeLabel(label)) ctx.out << " Volume in image is " << OemToUtf8(label, ctx.codePage) << "\n";
    else ctx.out << " Volume in image has no label\n";
    ListPrinter printer(ctx, recursive);
    WalkTree(image, printer, key);
    if (recursive) ctx.out << "\n Total: " << printer.files << " entries, " << printer.totalBytes << " bytes\n";
    ctx.out << " " << image.FreeBytes() << " bytes free\n";
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace kvx::cli
