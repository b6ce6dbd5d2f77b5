// kavornix-cli ls FILE [\DIR]: the entries of a directory of an image.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "image/DosDateTime.h"
#include "image/ImageStore.h"
#include "shell/CodePage.h"

#include <cstdio>
#include <ostream>

namespace kvx::cli {

namespace {

// Columns count characters, not bytes.
std::string PadRight(const std::string& text, std::size_t width) {
  std::size_t chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars >= width ? text + " " : text + std::string(width - chars, ' ');
}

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
    if (sort.empty()) key_ = kSortDiskOrder;
    else if (sort == "name") key_ = kSortName;
    else if (sort == "type" || sort == "ext" || sort == "extension") key_ = kSortExtension;
    else if (sort == "size") key_ = kSortSize;
    else if (sort == "date") key_ = kSortDate;
    else return ctx.UsageError("unknown sort order " + sort, Usage());
    recursive_ = args.Has("-R");

    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, pos[0], image) || !RequireTree(ctx, pos[0], image)) return kExitFailed;
    if (pos.size() == 2 && !ChangeToImagePath(ctx, image, pos[1])) return kExitFailed;

    std::string label;
    if (image.GetVolumeLabel(label)) ctx.out << " Volume in image is " << OemToUtf8(label, ctx.codePage) << "\n";
    else ctx.out << " Volume in image has no label\n";
    files_ = bytes_ = 0;
    ListDirectory(ctx, image);
    if (recursive_) ctx.out << "\n Total: " << files_ << " entries, " << bytes_ << " bytes\n";
    ctx.out << " " << image.FreeBytes() << " bytes free\n";
    return kExitOk;
  }

private:
  void ListDirectory(Context& ctx, ImageStore& image) {
    std::string path;
    image.GetCurrentPath(path);
    std::vector<ListEntry> items;
    image.FillListEntries(key_, items);
    ctx.out << "\n Directory of " << OemToUtf8(path, ctx.codePage) << "\n\n";
    std::uint32_t bytes = 0;
    for (const ListEntry& e : items) {
      char size[16];
      if (e.isDirectory) std::snprintf(size, sizeof size, "%-10s", "<DIR>");
      else std::snprintf(size, sizeof size, "%10u", e.size);
      ctx.out << PadRight(OemToUtf8(e.displayName, ctx.codePage), 13) << size << "  "
              << FormatDosDateTime(e.date, e.time) << "\n";
      bytes += e.size;
    }
    ctx.out << "     " << items.size() << " entries, " << bytes << " bytes\n";
    files_ += items.size();
    bytes_ += bytes;
    if (!recursive_) return;
    for (const ListEntry& e : items) {
      if (!e.isDirectory || e.displayName == "..") continue;
      KeepCurrentDirectory back(image);
      if (image.ChangeDirectory(DirectoryMove::Enter, e.nodeIndex)) ListDirectory(ctx, image);
    }
  }

  char key_ = kSortDiskOrder;
  bool recursive_ = false;
  std::uint64_t files_ = 0, bytes_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace kvx::cli
