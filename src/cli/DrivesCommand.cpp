// kavornix-cli drives: what stands behind A: and B:.

#include "CommandList.h"
#include "DiskAccess.h"

#include "floppy/DriveBinding.h"
#include "floppy/platform/DriveUnit.h"

#include <ostream>

namespace kvx::cli {

namespace {

class DrivesCommand : public Command {
public:
  options::CommandSpec Spec() const override {
    return {.name = "drives",
            .summary = "show the floppy drives A: and B:",
            .description = "Shows what stands behind the drives A: and B:: the drive type and the device or "
                           "virtual floppy, and why a drive cannot be used.",
            .options = {DriveOptions()}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    if (!args.positional().empty()) return ctx.UsageError("drives takes no arguments", Usage());
    Drives drives;
    if (!SetUpDrives(ctx, args, drives)) return kExitFailed;
    for (std::uint8_t d = 0; d < 2; ++d) {
      const std::uint16_t type = DriveType(*drives.system, d);
      ctx.out << static_cast<char>('A' + d) << ": ";
      if (!drives.bay.unit(d)) {
        ctx.out << "none\n";
        continue;
      }
      ctx.out << "type " << type << " (" << DriveTypeName(static_cast<std::uint8_t>(type)) << "), "
              << drives.bay.DescribeDrive(d) << "\n";
      if (const std::string problem = drives.bay.DriveProblem(d); !problem.empty())
        ctx.out << "   cannot be used: " << problem << "\n";
    }
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeDrivesCommand() { return std::make_unique<DrivesCommand>(); }

}  // namespace kvx::cli
