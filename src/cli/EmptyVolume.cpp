#include "EmptyVolume.h"

#include "FormatNames.h"
#include "ImageAccess.h"

#include "image/BootSectorLayout.h"
#include "image/FormatTable.h"
#include "image/ImageEdits.h"
#include "image/NewImage.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

namespace kvx::cli {

namespace {

// "1A2B-3C4D" or "1a2b3c4d".
std::optional<std::uint32_t> ParseSerial(std::string text) {
  if (text.size() == 9 && text[4] == '-') text.erase(4, 1);
  if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

}  // namespace

std::vector<options::OptionDef> EmptyVolumeOptions() {
  return {{.name = "--format", .shortName = 'f', .value = "FORMAT",
           .help = "the floppy format: " + FormatNameList() + " (default 1.44M), or a choice text such as \"1.44 Mb\"",
           .choices = FormatNames()},
          {.name = "--label", .value = "TEXT", .help = "the volume label, at most 11 characters"},
          {.name = "--serial", .value = "XXXX-XXXX",
           .help = "the serial number in hex, as DIR shows it (default: from the time)"}};
}

bool EmptyVolume::Parse(Context& ctx, const Arguments& args, const std::string& usage, int& code) {
  const auto found = FindFormatRow(args.Value("--format").value_or("1.44M"));
  if (!found) {
    code = ctx.UsageError("unknown format " + *args.Value("--format"), usage);
    return false;
  }
  row = *found;
  std::string error;
  if (!ParseLabel(args.Value("--label").value_or(""), ctx.codePage, label, error)) {
    code = ctx.UsageError(error, usage);
    return false;
  }
  if (auto text = args.Value("--serial")) {
    serial = ParseSerial(*text);
    if (!serial) {
      code = ctx.UsageError("--serial takes 8 hex digits, such as 1A2B-3C4D", usage);
      return false;
    }
  }
  return true;
}

bool EmptyVolume::Create(Context& ctx, ImageStore& image) const {
  image.codePage = ctx.codePage;
  if (!CreateEmptyImage(image, row)) {
    ctx.Fail("no memory for the image");
    return false;
  }
  if (!label.empty())
    if (Status set = SetVolumeLabel(image, label); !set) {
      ctx.Fail(Explain(LoadText(kTxtCannotChangeLabel), set));
      return false;
    }
  if (serial) {
    std::uint8_t bytes[4];
    boot::Put32(bytes, 0, *serial);
    image.WriteBytes(boot::kSerialNumber, 4, bytes);
    boot::Put32(image.bootHead.data(), boot::kSerialNumber, *serial);
  }
  return true;
}

}  // namespace kvx::cli
