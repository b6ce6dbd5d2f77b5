// kavornix-cli new FILE [--format F] [--label L] [--serial S]: an empty, formatted image file.

#include "Command.h"
#include "CommandList.h"
#include "FormatNames.h"
#include "ImageAccess.h"

#include "image/BootSectorLayout.h"
#include "image/FormatTable.h"
#include "image/ImageEdits.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <optional>
#include <ostream>

namespace kvx::cli {

namespace {

// "1A2B-3C4D" or "1a2b3c4d".
std::optional<std::uint32_t> ParseSerial(std::string text) {
  if (text.size() == 9 && text[4] == '-') text.erase(4, 1);
  if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

class NewCommand : public Command {
public:
  options::CommandSpec Spec() const override {
    return {.name = "new",
            .summary = "create an empty image file",
            .synopsis = {"FILE"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile}},
            .description = "Creates an empty, formatted image file. An existing file is replaced only with --force "
                           "(or an answer on a terminal).",
            .options = {{"Options",
                         {{.name = "--format", .shortName = 'f', .value = "FORMAT",
                           .help = "the floppy format: " + FormatNameList() +
                                   " (default 1.44M), or a choice text such as \"1.44 Mb\"",
                           .choices = FormatNames()},
                          {.name = "--label", .value = "TEXT", .help = "the volume label, at most 11 characters"},
                          {.name = "--serial", .value = "XXXX-XXXX",
                           .help = "the serial number in hex, as DIR shows it (default: from the time)"},
                          {.name = "--truncate", .help = "write only up to the end of the root directory's cylinder"}}}}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    if (args.positional().size() != 1) return ctx.UsageError("new needs one FILE", Usage());
    const std::string& path = args.positional()[0];
    const auto row = FindFormatRow(args.Value("--format").value_or("1.44M"));
    if (!row) return ctx.UsageError("unknown format " + *args.Value("--format"), Usage());
    std::string label, error;
    if (!ParseLabel(args.Value("--label").value_or(""), ctx.codePage, label, error))
      return ctx.UsageError(error, Usage());
    std::optional<std::uint32_t> serial;
    if (auto text = args.Value("--serial")) {
      serial = ParseSerial(*text);
      if (!serial) return ctx.UsageError("--serial takes 8 hex digits, such as 1A2B-3C4D", Usage());
    }
    if (!MayWriteFile(ctx, path)) return kExitFailed;
    ImageStore image(&ctx.ui);
    image.codePage = ctx.codePage;
    if (!CreateEmptyImage(image, *row)) return kExitFailed;
    if (!label.empty())
      if (Status set = SetVolumeLabel(image, label); !set) return ctx.Fail(Explain(LoadText(kTxtCannotChangeLabel), set));
    if (serial) {
      std::uint8_t bytes[4];
      boot::Put32(bytes, 0, *serial);
      image.WriteBytes(boot::kSerialNumber, 4, bytes);
      boot::Put32(image.bootHead.data(), boot::kSerialNumber, *serial);
    }
    return SaveImage(ctx, path, args.Has("--truncate"), image) ? kExitOk : kExitFailed;
  }
};

}  // namespace

std::unique_ptr<Command> MakeNewCommand() { return std::make_unique<NewCommand>(); }

}  // namespace kvx::cli
