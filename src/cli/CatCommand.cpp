// kavornix-cli cat FILE \PATH...: files of an image to standard output.

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"

#include "imagefile/ImageFileView.h"

#include <ostream>

namespace kvx::cli {

namespace {

class CatCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "cat",
            .summary = "write files of an image to standard output",
            .synopsis = {"FILE \\PATH..."},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "\\PATH...",
                           .help = "a file in the image; its last part may be a pattern such as '*.TXT'"}},
            .description = "Writes the bytes of each file named, one after the other, to standard output, as they "
                           "are stored (no line ends are changed). A file whose clusters are damaged is not "
                           "written at all."};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.size() < 2) return ctx.UsageError("cat needs FILE and at least one PATH", Usage());
    ImageFileView image;
    if (!OpenImageToRead(ctx, pos[0], image) || !RequireTree(ctx, pos[0], image)) return kExitFailed;
    bool failed = false;
    for (std::size_t i = 1; i < pos.size(); ++i) {
      std::vector<ListEntry> found;
      if (!MatchingEntries(ctx, image, pos[i], found)) {
        failed = true;
        continue;
      }
      bool file = false;
      for (const ListEntry& item : found) {
        if (item.isDirectory) continue;
        file = true;
        if (!Write(ctx, image, item)) {
          ctx.Fail(pos[i] + ": the clusters of " + item.displayName + " are damaged");
          failed = true;
        }
      }
      if (!file) {
        ctx.Fail(pos[i] + " is a directory");
        failed = true;
      }
    }
    ctx.out.flush();
    return failed ? kExitFailed : kExitOk;
  }

private:
  // The whole chain is checked before a byte is written.
  static bool Write(Context& ctx, FatVolume& image, const ListEntry& item) {
    if (item.size == 0) return true;
    const std::uint16_t first = (*image.currentNodes)[item.nodeIndex].cluster;
    std::vector<std::uint16_t> chain;
    if (!image.ChainClusters(first, chain) || chain.size() < image.ClustersFor(item.size)) return false;
    std::vector<std::uint8_t> bytes;
    std::uint32_t length = item.size;
    if (!image.ReadChain(first, length, bytes)) return false;
    ctx.out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return true;
  }
};

}  // namespace

std::unique_ptr<Command> MakeCatCommand() { return std::make_unique<CatCommand>(); }

}  // namespace kvx::cli
