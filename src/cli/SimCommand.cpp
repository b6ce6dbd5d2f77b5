// kavornix-cli sim: virtual floppies (media of the virtual drives) for
// trying the disk commands without a floppy drive, and the faults of a
// damaged disk to rehearse with.

#include "CommandList.h"
#include "ImageAccess.h"
#include "FormatNames.h"
#include "JsonOutput.h"

#include "floppy/platform/SimulatedMedium.h"
#include "image/BootSectorLayout.h"
#include "image/FormatTable.h"
#include "image/ImageStore.h"
#include "imagefile/ImageFile.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

namespace kvx::cli {

namespace {

struct FaultKind {
  const char* word;
  DeviceStatus status;
  const char* shown;
};
constexpr FaultKind kFaultKinds[] = {{"crc", DeviceStatus::CrcError, "CRC error"},
                                     {"missing", DeviceStatus::SectorNotFound, "sector not found"},
                                     {"unreadable", DeviceStatus::NoAddressMark, "no address mark"},
                                     {"change", DeviceStatus::MediumChanged, "disk change"}};

const FaultKind* FindFaultKind(const std::string& word) {
  for (const FaultKind& kind : kFaultKinds)
    if (word == kind.word) return &kind;
  return nullptr;
}

// "C/H" or "C/H/S" with numbers up to 255.
bool ParseSectorAddress(const std::string& text, TrackAddress& track, std::uint8_t& sector) {
  std::vector<std::uint8_t> numbers;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('/', at), text.size());
    const std::string part = text.substr(at, end - at);
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(part) > 255)
      return false;
    numbers.push_back(static_cast<std::uint8_t>(std::stoul(part)));
    if (end == text.size()) break;
    at = end + 1;
  }
  if (numbers.size() < 2 || numbers.size() > 3) return false;
  track = {numbers[0], numbers[1]};
  sector = numbers.size() == 3 ? numbers[2] : 0;
  return true;
}

std::string AddressText(const SimulatedMedium::Fault& fault) {
  std::string text = std::to_string(fault.track.cylinder) + "/" + std::to_string(fault.track.head);
  return fault.sector ? text + "/" + std::to_string(fault.sector) : text + " (the whole track)";
}

// The parameter block of the medium's first sector, parsed into `image`.
bool MediumBootSector(const SimulatedMedium& medium, ImageStore& image) {
  const SimulatedMedium::Track& first = medium.track({0, 0});
  const int boot = first.Find(1);
  if (boot < 0) return false;
  image.WriteBytes(0, boot::kSectorBytes, first.data.data() + boot * boot::kSectorBytes);
  return image.ParseBootSector();
}

class SimCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "sim",
            .summary = "create and manage virtual floppies",
            .synopsis = {"new MEDIUM", "import IMAGE MEDIUM", "export MEDIUM IMAGE", "protect MEDIUM on|off", "eject MEDIUM", "insert MEDIUM", "change MEDIUM",
                         "fault MEDIUM crc|missing|unreadable|change C/H[/S]", "fault MEDIUM clear", "info MEDIUM"},
            .arguments = {{.name = "new|import|export|protect|eject|insert|change|fault|info",
                           .choices = {"new", "import", "export", "protect", "eject", "insert", "change", "fault",
                                       "info"}},
                          {.name = "MEDIUM", .kind = options::ValueKind::kFile},
                          {.name = "WHAT", .help = "protect: on or off; fault: crc, missing, unreadable, change or clear"}},
            .description =
                "Virtual floppies are the media of virtual drives, for trying the disk commands without a floppy "
                "drive, and for rehearsing a damaged disk.\n\n"
                "new makes one in the file MEDIUM, formatted with an empty file system, or never formatted with "
                "--blank; import makes one that holds an image file (of any kind that opens) and export writes "
                "what one holds as an image file (raw, or ImageDisk for a name ending in .imd; faults set on the "
                "medium do not apply); protect sets or clears its write protection; eject takes it out of its drive (the drive "
                "finds no floppy) and insert puts it back; change makes the drive report a disk change at its next "
                "access; fault damages sector S of cylinder C, head H (no S: every sector of the track): crc "
                "(error in reading), missing (sector not found), unreadable (no address mark), change (a disk "
                "change reported at that track), every time or the first N times; fault MEDIUM clear removes "
                "every fault; info shows what it holds.\n\n"
                "Use it with the disk commands as --drive-a sim:MEDIUM (a 1.44 MB drive; sim-360K:, sim-1.2M:, "
                "sim-720K:, sim-2.88M: for the other drive types). A drive looks at its medium at every access: "
                "changes made while a disk command waits for an answer count when it goes on (Retry).",
            .options = {{"Options",
                         {{.name = "--format", .shortName = 'f', .value = "FORMAT",
                           .help = "new: the format, " + FormatNameList() + " (default 1.44M)",
                           .choices = FormatNames(), .aliases = {"--type", "-t"}},
                          {.name = "--blank", .help = "new: leave the floppy unformatted"},
                          {.name = "--truncate", .help = "export: cut the image after the last cylinder that holds data"},
                          {.name = "--times", .value = "N", .help = "fault: fail only the first N times"},
                          JsonOption()}}}};
  }
  int Run(Context& ctx, const Arguments& args) override {
    const auto& p = args.positional();
    const std::string verb = p.empty() ? "" : p[0];
    if (verb != "new" && (args.Has("--format") || args.Has("--blank")))
      return ctx.UsageError("--format and --blank go with sim new", Usage());
    if (verb != "fault" && args.Has("--times")) return ctx.UsageError("--times goes with sim fault", Usage());
    if (verb != "export" && args.Has("--truncate")) return ctx.UsageError("--truncate goes with sim export", Usage());
    if (verb != "info" && args.Has("--json")) return ctx.UsageError("--json goes with sim info", Usage());
    if (p.size() == 2 && verb == "new") return New(ctx, args, p[1]);
    if (p.size() == 3 && verb == "import") return Import(ctx, args, p[1], p[2]);
    if (p.size() == 3 && verb == "export") return Export(ctx, args, p[1], p[2]);
    if (p.size() == 3 && verb == "protect" && (p[2] == "on" || p[2] == "off"))
      return Edit(ctx, p[1], [&](SimulatedMedium& m) { m.writeProtected = p[2] == "on"; });
    if (p.size() == 2 && (verb == "eject" || verb == "insert"))
      return Edit(ctx, p[1], [&](SimulatedMedium& m) { m.ejected = verb == "eject"; });
    if (p.size() == 2 && verb == "change") return Edit(ctx, p[1], [](SimulatedMedium& m) { m.changeLine = true; });
    if (p.size() == 3 && verb == "fault" && p[2] == "clear" && !args.Has("--times"))
      return Edit(ctx, p[1], [](SimulatedMedium& m) { m.faults.clear(); });
    if (p.size() == 4 && verb == "fault") return Fault(ctx, args, p[1], p[2], p[3]);
    if (p.size() == 2 && verb == "info") return Info(ctx, args, p[1]);
    return ctx.UsageError("sim new|import|export|protect|eject|insert|change|fault|info MEDIUM ...", Usage());
  }

private:
  int New(Context& ctx, const Arguments& args, const std::string& path) {
    const auto row = FindFormatRow(args.Value("--format").value_or("1.44M"));
    if (!row) return ctx.UsageError("unknown format " + *args.Value("--format"), Usage());
    if (args.Has("--blank") && args.Has("--format")) return ctx.UsageError("--blank and --format exclude each other", Usage());
    if (!MayWriteFile(ctx, path)) return kExitFailed;
    SimulatedMedium medium;
    if (!args.Has("--blank") && !medium.FormatAs(*row)) return ctx.Fail("the medium could not be formatted");
    return Store(ctx, path, medium);
  }

  // An image file (of any kind that opens) on a new virtual floppy of its geometry.
  int Import(Context& ctx, const Arguments& args, const std::string& imagePath, const std::string& path) {
    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, imagePath, image) || !DamagedImageAllowed(ctx, args.Has("--force"), imagePath, image))
      return kExitFailed;
    const std::uint32_t heads = image.Heads(), sectors = image.SectorsPerTrack();
    if (heads == 0 || sectors == 0) return ctx.Fail(imagePath + ": its boot sector gives no geometry");
    const std::uint32_t cylinders = (boot::TotalSectors(image.bootHead.data()) + heads * sectors - 1) / (heads * sectors);
    if (!SameFile(imagePath, path) && !MayWriteFile(ctx, path)) return kExitFailed;
    SimulatedMedium medium;
    if (!medium.Hold(image, cylinders, heads, sectors))
      return ctx.Fail(imagePath + ": a virtual floppy has at most " + std::to_string(SimulatedMedium::kMaxCylinders) +
                      " cylinders of 2 heads (the image has " + std::to_string(cylinders) + " of " +
                      std::to_string(heads) + ")");
    return Store(ctx, path, medium);
  }

  // The sectors of a virtual floppy's file system as an image file.
  int Export(Context& ctx, const Arguments& args, const std::string& path, const std::string& imagePath) {
    SimulatedMedium medium;
    std::string error;
    if (!medium.Load(path, error)) return ctx.Fail(error);
    ImageStore image(&ctx.ui);
    image.codePage = ctx.codePage;
    const bool readable = MediumBootSector(medium, image);
    const std::uint32_t heads = image.Heads(), sectors = image.SectorsPerTrack(), size = image.DeclaredImageBytes();
    if (!readable || heads == 0 || sectors == 0 ||
        boot::Get16(image.bootHead.data(), boot::kBytesPerSector) != boot::kSectorBytes)
      return ctx.Fail(path + " holds no readable file system");
    const std::uint32_t cylinders = (size / boot::kSectorBytes + heads * sectors - 1) / (heads * sectors);
    std::vector<std::uint8_t> bytes;
    if (cylinders > medium.cylinders() ||
        !medium.ReadAll(static_cast<std::uint8_t>(cylinders), static_cast<std::uint8_t>(heads),
                        static_cast<std::uint8_t>(sectors), bytes))
      return ctx.Fail(path + ": its tracks are not formatted as its boot sector says");
    image.imageSize = size;
    if (!image.WriteBytes(0, size, bytes.data())) return ctx.Fail(path + ": no memory for the image");
    if (const Status sound = CheckImageEnd(image, path, size); !sound)
      return ctx.Fail(Explain(FormatTextId(kTxtErrorReadingFile, {path}), sound));
    image.imagePresent = image.fileSystemReady = true;
    if (!SameFile(path, imagePath) && !MayWriteFile(ctx, imagePath)) return kExitFailed;
    return SaveImage(ctx, imagePath, args.Has("--truncate"), image) ? kExitOk : kExitFailed;
  }

  static int Store(Context& ctx, const std::string& path, const SimulatedMedium& medium) {
    if (const int error = medium.Save(path)) return ctx.Fail(path + ": " + std::strerror(error));
    return kExitOk;
  }

  // Loads the medium, changes it and stores it again.
  static int Edit(Context& ctx, const std::string& path, const std::function<void(SimulatedMedium&)>& change) {
    SimulatedMedium medium;
    std::string error;
    if (!medium.Load(path, error)) return ctx.Fail(error);
    change(medium);
    return Store(ctx, path, medium);
  }

  int Fault(Context& ctx, const Arguments& args, const std::string& path, const std::string& word,
            const std::string& where) {
    const FaultKind* kind = FindFaultKind(word);
    if (!kind) return ctx.UsageError("unknown fault " + word + " (crc, missing, unreadable, change)", Usage());
    SimulatedMedium::Fault fault;
    fault.status = kind->status;
    if (!ParseSectorAddress(where, fault.track, fault.sector))
      return ctx.UsageError("give the place of the fault as CYLINDER/HEAD or CYLINDER/HEAD/SECTOR", Usage());
    if (const auto times = args.Value("--times")) {
      char* end = nullptr;
      const long n = std::strtol(times->c_str(), &end, 10);
      if (times->empty() || *end != '\0' || n < 1 || n > 1000000)
        return ctx.UsageError("--times needs a number from 1 to 1000000", Usage());
      fault.times = static_cast<int>(n);
    }
    SimulatedMedium medium;
    std::string error;
    if (!medium.Load(path, error)) return ctx.Fail(error);
    if (fault.track.cylinder >= medium.cylinders() || fault.track.head >= SimulatedMedium::kHeads)
      return ctx.Fail(path + " has no cylinder " + std::to_string(fault.track.cylinder) + ", head " +
                      std::to_string(fault.track.head) + " (cylinders 0-" + std::to_string(medium.cylinders() - 1) +
                      ", heads 0-1)");
    // One fault per sector: a new one takes the place of the old.
    std::erase_if(medium.faults, [&](const SimulatedMedium::Fault& f) {
      return f.track == fault.track && f.sector == fault.sector;
    });
    medium.faults.push_back(fault);
    return Store(ctx, path, medium);
  }

  int Info(Context& ctx, const Arguments& args, const std::string& path) {
    SimulatedMedium medium;
    std::string error;
    if (!medium.Load(path, error)) return ctx.Fail(error);
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08X", medium.serial);
    Json faults = Json::array();
    for (const SimulatedMedium::Fault& f : medium.faults) {
      const FaultKind* kind = nullptr;
      for (const FaultKind& k : kFaultKinds)
        if (k.status == f.status) kind = &k;
      faults.push_back(Json{{"kind", kind ? kind->word : "other"},
                            {"cylinder", f.track.cylinder},
                            {"head", f.track.head},
                            {"sector", f.sector ? Json(f.sector) : Json(nullptr)},
                            {"times", f.times < 0 ? Json(nullptr) : Json(f.times)},
                            {"shown", kind ? kind->shown : "other"},
                            {"place", AddressText(f)}});
    }
    // Formatted tracks by sectors per track.
    std::map<std::size_t, unsigned> bySectors;
    unsigned lastCylinder = 0, formatted = 0;
    for (std::uint8_t c = 0; c < medium.cylinders(); ++c)
      for (std::uint8_t h = 0; h < SimulatedMedium::kHeads; ++h)
        if (medium.track({c, h}).formatted()) {
          ++bySectors[medium.track({c, h}).ids.size()];
          ++formatted;
          lastCylinder = c;
        }
    Json fileSystem = nullptr;
    ImageStore image;
    if (MediumBootSector(medium, image))
      fileSystem = Json{{"heads", image.Heads()},
                        {"sectors_per_track", image.SectorsPerTrack()},
                        {"kilobytes", image.DeclaredImageBytes() / 1024}};

    if (args.Has("--json")) {
      Json document = JsonDocument();
      document["medium"] = path;
      document["serial"] = serial;
      document["write_protected"] = medium.writeProtected;
      document["in_drive"] = !medium.ejected;
      document["disk_change_pending"] = medium.changeLine;
      for (Json& f : faults) f.erase("shown"), f.erase("place");
      document["faults"] = faults;
      document["formatted_tracks"] = formatted;
      document["last_formatted_cylinder"] = formatted ? Json(lastCylinder) : Json(nullptr);
      document["tracks_by_sectors"] = Json::object();
      for (const auto& [sectors, count] : bySectors) document["tracks_by_sectors"][std::to_string(sectors)] = count;
      document["file_system"] = fileSystem;
      PrintJson(ctx.out, document);
      return kExitOk;
    }
    ctx.out << "medium:         " << path << "\n"
            << "serial:         " << serial << "\n"
            << "write-protected: " << (medium.writeProtected ? "yes" : "no") << "\n";
    if (medium.ejected) ctx.out << "in the drive:   no (taken out: sim insert puts it back)\n";
    if (medium.changeLine) ctx.out << "disk change:    reported at the next access\n";
    for (std::size_t i = 0; i < faults.size(); ++i) {
      const int times = medium.faults[i].times;
      ctx.out << "fault:          " << faults[i]["shown"].get<std::string>() << " at "
              << faults[i]["place"].get<std::string>() << ", "
              << (times < 0 ? std::string("every time")
                            : std::to_string(times) + (times == 1 ? " more time" : " more times"))
              << "\n";
    }
    if (formatted == 0) {
      ctx.out << "tracks:         none formatted\n";
      return kExitOk;
    }
    ctx.out << "tracks:         " << formatted << " formatted, up to cylinder " << lastCylinder;
    for (const auto& [sectors, count] : bySectors) ctx.out << "; " << count << " of " << sectors << " sectors";
    ctx.out << "\n";
    if (fileSystem.is_null()) ctx.out << "file system:    none readable\n";
    else
      ctx.out << "file system:    " << fileSystem["heads"] << " heads, " << fileSystem["sectors_per_track"]
              << " sectors per track, " << fileSystem["kilobytes"] << " KB\n";
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeSimCommand() { return std::make_unique<SimCommand>(); }

}  // namespace kvx::cli
