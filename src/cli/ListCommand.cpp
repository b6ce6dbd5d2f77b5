// kavornix-cli ls FILE [\DIR]: the entries of a directory of an image.

#include "Command.h"
#include "CommandList.h"
#include "DirectoryListing.h"
#include "ImageAccess.h"

#include "image/DosDateTime.h"
#include "imagefile/ImageFileView.h"
#include "image/TreeWalk.h"
#include "image/ImageStore.h"
#include "shell/CodePage.h"

#include <ostream>

namespace kvx::cli {

namespace {

class ListCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "ls",
            .summary = "list a directory, a file or a pattern of an image",
            .synopsis = {"FILE [\\DIR]", "FILE \\PATH"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "\\DIR",
                           .help = "directory inside the image, \"\\\" (the root) by default; '/' works too. "
                                   "A path whose last part is a file or a pattern such as '*.TXT' lists only the "
                                   "entries it names"}},
            .description = "Lists the entries of a directory of an image as the DIR command of DOS does: name, "
                           "size or <DIR>, date and time, attributes (R read-only, H hidden, S system, A archive), "
                           "then the volume label and the free space.",
            .options = {{"Options",
                         {{.name = "--sort", .value = "name|type|size|date",
                           .help = "order of the entries; directories come first (default: order on disk)",
                           .choices = {"name", "type", "size", "date"}},
                          {.name = "--recursive", .shortName = 'R',
                           .help = "list every subdirectory below as well"},
                          JsonOption()}}}};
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

    ImageFileView image;
    if (!OpenImageToRead(ctx, pos[0], image) || !RequireTree(ctx, pos[0], image)) return kExitFailed;
    // A path that is no directory names the entries to list in its directory.
    std::string pattern;
    if (pos.size() == 2 && !EnterImagePath(image, pos[1])) {
      const auto [dir, name] = SplitImagePath(pos[1]);
      if (!ChangeToImagePath(ctx, image, dir)) return kExitFailed;
      pattern = name;
    }

    DirectoryListing listing(image, recursive,
                             args.Has("--json") ? DirectoryListing::As::Json : DirectoryListing::As::Text, pattern);
    WalkTree(image, listing, key);
    if (!pattern.empty() && listing.entries == 0) return ctx.Fail("no " + pos[1] + " in the image");
    if (args.Has("--json")) {
      Json document = JsonDocument();
      document["image"] = pos[0];
      document["label"] = LabelJson(image, ctx.codePage);
      document["serial"] = SerialJson(image);
      document["cluster_bytes"] = image.clusterBytes;
      document["free_clusters"] = image.FreeClusterCount();
      document["free_bytes"] = image.FreeBytes();
      document["directories"] = listing.directories;
      PrintJson(ctx.out, document);
      return kExitOk;
    }
    std::string label;
    if (image.GetVolumeLabel(label)) ctx.out << " Volume in image is " << OemToUtf8(label, ctx.codePage) << "\n";
    else ctx.out << " Volume in image has no label\n";
    ctx.out << listing.text;
    if (recursive) ctx.out << "\n Total: " << listing.entries << " entries, " << listing.bytes << " bytes\n";
    ctx.out << " " << image.FreeBytes() << " bytes free\n";
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace kvx::cli
