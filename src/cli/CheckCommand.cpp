// kavornix-cli check FILE [--json] [--repair [-o OUT]]: what is wrong with an
// image, and with --repair what mending it does (saved only to -o OUT).

#include "Command.h"
#include "CommandList.h"
#include "ImageAccess.h"
#include "JsonOutput.h"

#include "check/CheckImage.h"
#include "image/ImageStore.h"
#include "imagefile/ImageFile.h"
#include "shell/Texts.h"
#include "shell/TextIds.h"

#include <ostream>

namespace kvx::cli {

namespace {

constexpr int kExitFindings = 1;     // the image holds damage (or still does after the repair)
constexpr int kExitNotAnImage = 2;   // no FAT12 floppy image

Json FindingsJson(const std::vector<Finding>& findings) {
  Json list = Json::array();
  for (const Finding& f : findings) {
    Json one = {{"kind", KindName(f.kind)}, {"area", f.place.AreaName()}};
    if (f.place.area == Place::Area::Entry) {
      one["path"] = f.place.path;
      one["directory"] = f.place.directory;
      one["slot"] = f.place.slot;
    }
    one["text"] = f.text;
    list.push_back(std::move(one));
  }
  return list;
}

void FindingsText(std::ostream& out, const std::vector<Finding>& findings) {
  for (const Finding& f : findings) out << "  " << KindName(f.kind) << ": " << f.place.Text() << ": " << f.text << "\n";
}

class CheckCommand : public Command {
public:
  options::CommandDef Definition() const override {
    options::OptionGroup own{
        "Options",
        {{.name = "--json", .help = "print the report as JSON"},
         {.name = "--repair", .help = "mend what can be mended without losing a byte; saved only with -o"},
         {.name = "--free-lost", .help = "with --repair, free lost clusters instead of saving them as FOUND.nnn files"},
         {.name = "--output", .shortName = 'o', .value = "OUT",
          .help = "write the repaired image to OUT (may be FILE itself; a name ending in .imd: an ImageDisk file)",
          .kind = options::ValueKind::kFile}}};
    return {.name = "check",
            .summary = "check an image for damage, and repair it",
            .synopsis = {"FILE [--json] [--repair [-o OUT]]"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile}},
            .description =
                "Reads the boot sector, every copy of the allocation table, every directory and every chain of "
                "clusters, and reports each problem with its place and what it means. With --repair the image is "
                "mended in memory and each action is reported: lost chains are saved as FOUND.000\\FILE0000.CHK, "
                "chains are cut at their file's size, sizes cut to chains that end early, shared clusters copied "
                "for each file, stray long-name entries removed, invalid names renamed, \".\" and \"..\" rebuilt. "
                "The file itself is written only when -o names it. Exit status: 0 clean (or clean after the "
                "repair), 1 damage found (or left), 2 not a FAT12 image or wrong arguments.",
            .options = {own}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    if (args.positional().size() != 1) return ctx.UsageError("check needs one FILE", Usage());
    const bool repair = args.Has("--repair");
    const std::optional<std::string> out = args.Value("-o");
    if (out && !repair) return ctx.UsageError("-o is for --repair", Usage());
    if (args.Has("--free-lost") && !repair) return ctx.UsageError("--free-lost is for --repair", Usage());
    const std::string& path = args.positional()[0];

    ImageStore image(&ctx.ui);
    image.codePage = ctx.codePage;
    ImageFileFacts facts;
    const Status loaded = LoadImageFile(ctx.ui, path, nullptr, image, &facts);
    if (!loaded) {
      ctx.Fail(Explain(FormatTextId(kTxtErrorReadingFile, {path}), loaded));
      return loaded.cause() == Cause::NotAnImage ? kExitNotAnImage : kExitFailed;
    }
    ScanOptions scan;
    if (facts.containers.empty()) scan.heldBytes = facts.heldBytes;
    if (out && !SameFile(*out, path) && !MayWriteFile(ctx, *out)) return kExitFailed;

    const bool json = args.Has("--json");
    if (!repair) {
      const CheckReport report = CheckImage(image, scan);
      if (!report.status) return NotAnImage(ctx, path, report.status);
      if (json) {
        Json document = Header(path, report.findings.empty() ? "clean" : "findings");
        document["findings"] = FindingsJson(report.findings);
        PrintJson(ctx.out, document);
      } else {
        Summary(ctx.out, path, report.findings);
      }
      return report.findings.empty() ? kExitOk : kExitFindings;
    }

    RepairOptions options;
    options.scan = scan;
    options.recoverLost = !args.Has("--free-lost");
    const RepairReport report = RepairImage(image, options);
    if (!report.status) return NotAnImage(ctx, path, report.status);
    const bool changed = !report.actions.empty();
    bool saved = false;
    if (out && changed) {
      if (!SaveImage(ctx, *out, false, image, args.Has("--force"))) return kExitFailed;
      saved = true;
    }
    const bool left = !report.remaining.empty() || !report.refused.empty();
    if (json) {
      Json document = Header(path, report.found.empty() ? "clean" : "findings");
      document["findings"] = FindingsJson(report.found);
      document["actions"] = Json::array();
      for (const RepairAction& a : report.actions) document["actions"].push_back(a.text);
      document["refused"] = report.refused;
      document["remaining"] = FindingsJson(report.remaining);
      document["saved"] = saved ? Json(*out) : Json(nullptr);
      PrintJson(ctx.out, document);
    } else {
      Summary(ctx.out, path, report.found);
      if (changed) ctx.out << "Repair:\n";
      for (const RepairAction& a : report.actions) ctx.out << "  " << a.text << "\n";
      for (const std::string& r : report.refused) ctx.out << "  not mended: " << r << "\n";
      if (!report.remaining.empty()) {
        ctx.out << "Left after the repair:\n";
        FindingsText(ctx.out, report.remaining);
      }
      if (saved) ctx.out << "Saved the repaired image as " << *out << "\n";
      else if (changed) ctx.out << "Nothing was written: give -o OUT to save the repaired image\n";
    }
    if (changed && !saved) return kExitFindings;
    return left || (!changed && !report.found.empty()) ? kExitFindings : kExitOk;
  }

private:
  static int NotAnImage(Context& ctx, const std::string& path, const Status& why) {
    ctx.Fail(FormatTextId(kTxtNotAFloppyImage, {path, why.detail()}));
    return kExitNotAnImage;
  }
  static Json Header(const std::string& path, const char* state) {
    Json document = JsonDocument();
    document["image"] = path;
    document["state"] = state;
    return document;
  }
  static void Summary(std::ostream& out, const std::string& path, const std::vector<Finding>& findings) {
    if (findings.empty()) {
      out << path << ": clean\n";
      return;
    }
    out << path << ": " << findings.size() << (findings.size() == 1 ? " finding\n" : " findings\n");
    FindingsText(out, findings);
  }
};

}  // namespace

std::unique_ptr<Command> MakeCheckCommand() { return std::make_unique<CheckCommand>(); }

}  // namespace kvx::cli
