// kavornix-cli drives: what stands behind A: and B:, and what is in them.

#include "CommandList.h"
#include "DiskAccess.h"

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
      ctx.out << static_cast<char>('A' + d) << ": ";
      FloppyDevice* device = drives.bay.device(d);
      if (!device) {
        ctx.out << "none\n";
        continue;
      }
      const std::uint16_t type = DriveType(*drives.system, d);
      const DriveIdentity identity = device->Identify();
      ctx.out << "type " << type << " (" << DriveTypeName(type) << "), " << identity.description << "\n";
      if (!identity.problem.empty()) {
        ctx.out << "   cannot be used: " << identity.problem << "\n";
        continue;
      }
      const MediumState medium = device->Medium();
      ctx.out << "   floppy: " << (!medium.present ? "none" : medium.writeProtected ? "in, write-protected" : "in")
              << "\n";
    }
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeDrivesCommand() { return std::make_unique<DrivesCommand>(); }

}  // namespace kvx::cli
