// kavornix-cli write-disk FILE A: and compare FILE A:: an image file onto a
// floppy, or compared with one.

#include "CommandList.h"
#include "DiskAccess.h"
#include "ImageAccess.h"

#include "floppy/DiskCommands.h"
#include "image/ImageStore.h"

namespace kvx::cli {

namespace {

// FILE and the drive letter; a usage error otherwise.
bool FileAndDrive(Context& ctx, const Arguments& args, const std::string& usage, std::string& file,
                  std::uint8_t& drive, int& code) {
  if (args.positional().size() != 2 || !ParseDriveLetter(args.positional()[1], drive)) {
    code = ctx.UsageError("give the image FILE, then the drive A: or B:", usage);
    return false;
  }
  file = args.positional()[0];
  return true;
}

std::vector<OptionSpec> WithDriveOptions(std::vector<OptionSpec> options) {
  for (const OptionSpec& o : DriveOptions()) options.push_back(o);
  return options;
}

class WriteDiskCommandLine : public Command {
public:
  const char* Name() const override { return "write-disk"; }
  const char* Summary() const override { return "write an image file onto a floppy"; }
  std::string Usage() const override {
    return std::string("write-disk FILE A:|B: [--format] [--no-verify] [--all-tracks] [--no-disk-check] [--force]\n"
                       "  --format         format every track before writing it (an unreadable\n"
                       "                   disk is formatted anyway)\n"
                       "  --no-verify      do not verify what was written (the used tracks of\n"
                       "                   cylinders 0 and 1 are still verified)\n"
                       "  --all-tracks     write every track, also where the image holds no data\n"
                       "  --no-disk-check  do not look at the disk first (a disk with files on\n"
                       "                   it needs --yes otherwise)\n"
                       "  --force          write an image that has damaged sectors without asking\n") +
           kDriveUsage;
  }
  std::vector<OptionSpec> Options() const override {
    return WithDriveOptions({{"--format", false, ""},
                             {"--no-verify", false, ""},
                             {"--all-tracks", false, ""},
                             {"--no-disk-check", false, ""},
                             {"--force", false, ""}});
  }
  int Run(Context& ctx, const Arguments& args) override {
    std::string file;
    std::uint8_t drive = 0;
    int code = kExitOk;
    if (!FileAndDrive(ctx, args, Usage(), file, drive, code)) return code;
    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, file, image) || !DamagedImageAllowed(ctx, args.Has("--force"), file, image))
      return kExitFailed;
    Drives drives;
    if (!SetUpDrives(ctx, args, drives)) return kExitFailed;
    Settings& s = drives.settings;
    if (args.Has("--no-verify")) s.verify = false;
    if (args.Has("--all-tracks")) s.ignoreWrite = false;
    if (args.Has("--no-disk-check")) s.checkDiskBeforeWrite = false;
    CommandImage held(image, file);
    CurrentImage current = held.Current();
    if (!WriteDiskCommand(ctx.ui, *drives.system, drive, args.Has("--format"), current, {}))
      return ctx.Fail("the disk was not written");
    return kExitOk;
  }
};

class CompareCommand : public Command {
public:
  const char* Name() const override { return "compare"; }
  const char* Summary() const override { return "compare an image file with a floppy"; }
  std::string Usage() const override {
    return std::string("compare FILE A:|B: [--all-tracks]\n"
                       "  --all-tracks  compare every track (default: the IgnoreRead setting\n"
                       "                decides whether tracks without data are skipped)\n"
                       "  Exit status 0 when the disk holds the image, 1 otherwise.\n") +
           kDriveUsage;
  }
  std::vector<OptionSpec> Options() const override { return WithDriveOptions({{"--all-tracks", false, ""}}); }
  int Run(Context& ctx, const Arguments& args) override {
    std::string file;
    std::uint8_t drive = 0;
    int code = kExitOk;
    if (!FileAndDrive(ctx, args, Usage(), file, drive, code)) return code;
    ImageStore image(&ctx.ui);
    if (!LoadImage(ctx, file, image)) return kExitFailed;
    Drives drives;
    if (!SetUpDrives(ctx, args, drives)) return kExitFailed;
    if (args.Has("--all-tracks")) drives.settings.ignoreRead = false;
    CommandImage held(image, file);
    CurrentImage current = held.Current();
    if (!CompareDiskCommand(ctx.ui, *drives.system, drive, current))
      return ctx.Fail("the disk does not hold the image " + file);
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeWriteDiskCommand() { return std::make_unique<WriteDiskCommandLine>(); }
std::unique_ptr<Command> MakeCompareCommand() { return std::make_unique<CompareCommand>(); }

}  // namespace kvx::cli
