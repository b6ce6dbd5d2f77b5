// kavornix-cli attrib FILE \PATH... [--on RHSA] [--off RHSA]: shows or sets
// the attributes of entries of an image.

#include "Command.h"
#include "CommandList.h"
#include "DirectoryListing.h"
#include "ImageAccess.h"

#include "image/ImageStore.h"

#include <cctype>
#include <ostream>

namespace kvx::cli {

namespace {

// "RH" -> the read-only and hidden bits; false for a letter that is none of RHSA.
bool ParseLetters(const std::string& letters, std::uint8_t& bits) {
  bits = 0;
  for (char c : letters) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'R': bits |= attr::kReadOnly; break;
      case 'H': bits |= attr::kHidden; break;
      case 'S': bits |= attr::kSystem; break;
      case 'A': bits |= attr::kArchive; break;
      default: return false;
    }
  }
  return true;
}

class AttribCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "attrib",
            .summary = "show or set read-only, hidden, system and archive",
            .synopsis = {"FILE \\PATH... [--on LETTERS] [--off LETTERS]"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile},
                          {.name = "\\PATH...",
                           .help = "a file or directory; its last part may be a pattern such as '*.TXT'"}},
            .description = "Without --on and --off the attributes of each entry are shown as ls shows them "
                           "(R read-only, H hidden, S system, A archive, '-' where not set), followed by its path. "
                           "With them they are set or cleared and the image saved.",
            .options = {{"Options",
                         {{.name = "--on", .value = "LETTERS", .help = "set these of R, H, S and A (--on RH)"},
                          {.name = "--off", .value = "LETTERS", .help = "clear these (--off A)"}}},
                        ChangeOptions()}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    const auto& pos = args.positional();
    if (pos.size() < 2) return ctx.UsageError("attrib needs FILE and at least one PATH", Usage());
    int exitCode = 0;
    if (ChangeOptionsConflict(ctx, args, Usage(), exitCode)) return exitCode;
    std::uint8_t on = 0, off = 0;
    if (!ParseLetters(args.Value("--on").value_or(""), on) || !ParseLetters(args.Value("--off").value_or(""), off))
      return ctx.UsageError("--on and --off take letters of R, H, S and A", Usage());
    if (on & off) return ctx.UsageError("an attribute cannot be both set (--on) and cleared (--off)", Usage());
    const bool change = args.Has("--on") || args.Has("--off");

    ImageStore image;
    ImageForChange loaded;
    if (!LoadForChange(ctx, pos[0], image, loaded) || (change && !MayWriteOutput(ctx, args, loaded)))
      return kExitFailed;
    bool changed = false, failed = false;
    for (std::size_t i = 1; i < pos.size(); ++i) {
      std::vector<ListEntry> found;
      if (!MatchingEntries(ctx, image, pos[i], found)) {
        failed = true;
        continue;
      }
      std::string path;
      image.GetCurrentPath(path);
      if (path != "\\") path += '\\';
      for (const ListEntry& item : found) {
        if (!change) {
          ctx.out << AttributeLetters(item.attr) << "  " << path << item.displayName << "\n";
          continue;
        }
        const auto attributes = static_cast<std::uint8_t>((item.attr | on) & ~off);
        if (attributes == item.attr) continue;
        if (Status set = image.SetAttributes(static_cast<std::uint16_t>(item.nodeIndex), attributes); !set) {
          ctx.Fail(Explain(path + item.displayName, set));
          failed = true;
          continue;
        }
        changed = true;
      }
    }
    if ((changed || (change && args.Has("-o"))) && !SaveChanged(ctx, args, loaded, image)) return kExitFailed;
    return failed ? kExitFailed : kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeAttribCommand() { return std::make_unique<AttribCommand>(); }

}  // namespace kvx::cli
