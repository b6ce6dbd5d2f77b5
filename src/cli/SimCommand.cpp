// kavornix-cli sim: virtual floppies (media of the virtual drives) for
// trying the disk commands without a floppy drive.

#include "CommandList.h"
#include "FormatNames.h"

#include "floppy/platform/SimulatedMedium.h"
#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "shell/PathUtils.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>

namespace kvx::cli {

namespace {

class SimCommand : public Command {
public:
  options::CommandSpec Spec() const override {
    return {.name = "sim",
            .summary = "create and manage virtual floppies",
            .synopsis = {"new MEDIUM", "protect MEDIUM on|off", "info MEDIUM"},
            .arguments = {{.name = "new|protect|info", .choices = {"new", "protect", "info"}},
                          {.name = "MEDIUM", .kind = options::ValueKind::kFile},
                          {.name = "on|off", .choices = {"on", "off"}}},
            .description = "Virtual floppies are the media of virtual drives, for trying the disk commands "
                           "without a floppy drive. new makes one in the file MEDIUM, formatted with an empty "
                           "file system, or never formatted with --blank; protect sets or clears its write "
                           "protection; info shows what it holds.\n\n"
                           "Use it with the disk commands as --drive-a sim:MEDIUM (a 1.44 MB drive; sim-360K:, "
                           "sim-1.2M:, sim-720K:, sim-2.88M: for the other drive types).",
            .options = {{"Options",
                         {{.name = "--type", .shortName = 't', .value = "FORMAT",
                           .help = "new: the format, " + FormatNameList() + " (default 1.44M)",
                           .choices = FormatNames()},
                          {.name = "--blank", .help = "new: leave the floppy unformatted"},
                          {.name = "--force", .help = "new: replace an existing file"}}}}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    const auto& p = args.positional();
    if (p.size() >= 2 && p[0] == "new" && p.size() == 2) return New(ctx, args, p[1]);
    if (p.size() == 3 && p[0] == "protect" && (p[2] == "on" || p[2] == "off")) return Protect(ctx, p[1], p[2] == "on");
    if (p.size() == 2 && p[0] == "info") return Info(ctx, p[1]);
    return ctx.UsageError("sim new|protect|info MEDIUM ...", Usage());
  }

private:
  int New(Context& ctx, const Arguments& args, const std::string& path) {
    const auto row = FindFormatRow(args.Value("--type").value_or("1.44M"));
    if (!row) return ctx.UsageError("unknown format " + *args.Value("--type"), Usage());
    if (args.Has("--blank") && args.Has("--type")) return ctx.UsageError("--blank and --type exclude each other", Usage());
    if (!args.Has("--force") && FileExists(path)) return ctx.Fail(path + " exists (use --force to replace it)");
    SimulatedMedium medium;
    if (!args.Has("--blank") && !medium.FormatAs(*row)) return ctx.Fail("the medium could not be formatted");
    std::string error;
    if (!medium.Save(path, error)) return ctx.Fail(error);
    return kExitOk;
  }

  int Protect(Context& ctx, const std::string& path, bool on) {
    SimulatedMedium medium;
    std::string error;
    if (!medium.Load(path, error)) return ctx.Fail(error);
    medium.writeProtected = on;
    if (!medium.Save(path, error)) return ctx.Fail(error);
    return kExitOk;
  }

  int Info(Context& ctx, const std::string& path) {
    SimulatedMedium medium;
    std::string error;
    if (!medium.Load(path, error)) return ctx.Fail(error);
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08X", medium.serial);
    ctx.out << "medium:         " << path << "\n"
            << "serial:         " << serial << "\n"
            << "write-protected: " << (medium.writeProtected ? "yes" : "no") << "\n";
    // Formatted tracks by sectors per track.
    std::map<std::size_t, unsigned> bySectors;
    unsigned lastCylinder = 0, formatted = 0;
    for (std::uint8_t c = 0; c < medium.cylinders(); ++c)
      for (std::uint8_t h = 0; h < SimulatedMedium::kHeads; ++h)
        if (medium.track(c, h).formatted()) {
          ++bySectors[medium.track(c, h).ids.size()];
          ++formatted;
          lastCylinder = c;
        }
    if (formatted == 0) {
      ctx.out << "tracks:         none formatted\n";
      return kExitOk;
    }
    ctx.out << "tracks:         " << formatted << " formatted, up to cylinder " << lastCylinder;
    for (const auto& [sectors, count] : bySectors) ctx.out << "; " << count << " of " << sectors << " sectors";
    ctx.out << "\n";
    const SimulatedMedium::Track& first = medium.track(0, 0);
    const int boot = first.Find(1);
    if (boot >= 0) {
      ImageStore image;
      image.WriteBytes(0, 512, first.data.data() + boot * 512);
      if (image.ParseBootSector()) {
        ctx.out << "file system:    " << image.Heads() << " heads, " << image.SectorsPerTrack()
                << " sectors per track, " << image.DeclaredImageBytes() / 1024 << " KB\n";
        return kExitOk;
      }
    }
    ctx.out << "file system:    none readable\n";
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeSimCommand() { return std::make_unique<SimCommand>(); }

}  // namespace kvx::cli
