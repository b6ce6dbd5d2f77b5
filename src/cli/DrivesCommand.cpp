// kavornix-cli drives: what stands behind A: and B:, and what is in them.

#include "CommandList.h"
#include "DiskAccess.h"
#include "JsonOutput.h"

#include <ostream>

namespace kvx::cli {

namespace {

class DrivesCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "drives",
            .summary = "show the floppy drives A: and B:",
            .description = "Shows what stands behind the drives A: and B:: the drive type and the device or "
                           "virtual floppy, and why a drive cannot be used.",
            .options = {{"Options", {JsonOption()}}, DriveOptions()}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    if (!args.positional().empty()) return ctx.UsageError("drives takes no arguments", Usage());
    Drives drives;
    if (!SetUpDrives(ctx, args, drives)) return kExitFailed;
    Json list = Json::array();
    for (std::uint8_t d = 0; d < 2; ++d) {
      Json drive{{"drive", std::string(1, static_cast<char>('A' + d)) + ":"}};
      FloppyDevice* device = drives.bay.device(d);
      if (device) {
        const std::uint16_t type = DriveType(*drives.system, d);
        const DriveIdentity identity = device->Identify();
        drive["type"] = type;
        drive["type_name"] = DriveTypeName(type);
        drive["device"] = identity.description;
        drive["problem"] = identity.problem.empty() ? Json(nullptr) : Json(identity.problem);
        if (identity.problem.empty()) {
          const MediumState medium = device->Medium();
          drive["floppy"] = Json{{"present", medium.present}, {"write_protected", medium.writeProtected}};
        }
      }
      list.push_back(drive);
    }
    if (args.Has("--json")) {
      Json document = JsonDocument();
      document["drives"] = list;
      PrintJson(ctx.out, document);
      return kExitOk;
    }
    for (const Json& drive : list) {
      ctx.out << drive["drive"].get<std::string>() << " ";
      if (!drive.contains("type")) {
        ctx.out << "none\n";
        continue;
      }
      ctx.out << "type " << drive["type"] << " (" << drive["type_name"].get<std::string>() << "), "
              << drive["device"].get<std::string>() << "\n";
      if (!drive["problem"].is_null()) {
        ctx.out << "   cannot be used: " << drive["problem"].get<std::string>() << "\n";
        continue;
      }
      const Json& floppy = drive["floppy"];
      ctx.out << "   floppy: "
              << (!floppy["present"].get<bool>() ? "none" : floppy["write_protected"].get<bool>() ? "in, write-protected" : "in")
              << "\n";
    }
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeDrivesCommand() { return std::make_unique<DrivesCommand>(); }

}  // namespace kvx::cli
