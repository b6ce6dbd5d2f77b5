// kavornix-cli batch: one source of images (floppies, image files, a host
// tree packed into images) into any of three destinations (image files,
// extraction, floppies), or a listing of every image.

#include "BatchCheck.h"
#include "Command.h"
#include "CommandList.h"
#include "BatchTally.h"
#include "DirectoryListing.h"
#include "DiskAccess.h"
#include "FormatNames.h"

#include "batch/BatchSetup.h"
#include "batch/DirectorySource.h"
#include "batch/FloppySetSource.h"
#include "imagefile/ImageFileView.h"
#include "batch/ImageSetSource.h"
#include "batch/ListFileOffer.h"
#include "batch/RunBatch.h"
#include "floppy/DiskCommands.h"
#include "image/DosDateTime.h"
#include "image/ImageStore.h"
#include "image/TreeWalk.h"
#include "shell/CodePage.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sys/stat.h>

namespace kvx::cli {

namespace {

// Prints every directory of each image, as `ls -R` does, after the image's
// name; with --json it keeps them for the summary instead.
class ListingDestination : public BatchDestination {
public:
  ListingDestination(Context& ctx, const std::string& currentName, bool json)
      : ctx_(ctx), currentName_(currentName), json_(json) {}
  bool Begin() override { return true; }
  bool End() override { return true; }
  bool Put(FatVolume& image) override {
    ++count_;
    const std::string name = currentName_.empty() ? std::to_string(count_) : currentName_;
    if (!image.EnsureTree()) {
      ctx_.Fail(Explain(FormatTextId(kTxtErrorReadingFile, {currentName_}), image.TreeStatus()));
      incomplete = true;
      if (!json_) ctx_.out << "Image " << name << "\n\n";
      return true;
    }
    DirectoryListing listing(image, true, json_ ? DirectoryListing::As::Json : DirectoryListing::As::Text);
    {
      KeepCurrentDirectory back(image);
      image.ChangeDirectory(DirectoryMove::Root);
      WalkTree(image, listing);
    }
    if (json_) {
      images.push_back(Json{{"image", name},
                            {"label", LabelJson(image, ctx_.codePage)},
                            {"serial", SerialJson(image)},
                            {"free_bytes", image.FreeBytes()},
                            {"directories", listing.directories}});
      return true;
    }
    std::string label;
    ctx_.out << "Image " << name << "\n"
             << (image.GetVolumeLabel(label) ? " Volume in image is " + OemToUtf8(label, ctx_.codePage)
                                              : std::string(" Volume in image has no label"))
             << "\n"
             << listing.text << "\n Total: " << listing.entries << " entries, " << listing.bytes << " bytes\n "
             << image.FreeBytes() << " bytes free\n\n";
    return true;
  }

  Json images = Json::array();  // with --json: each image listed

private:
  Context& ctx_;
  const std::string& currentName_;
  bool json_;
  unsigned long count_ = 0;
};

bool ParseCount(const std::string& text, unsigned long limit, unsigned long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) return false;
  value = std::strtoul(text.c_str(), nullptr, 10);
  return value <= limit;
}

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class BatchCommand : public Command {
public:
  options::CommandDef Definition() const override {
    using options::ValueKind;
    return {
        .name = "batch",
        .summary = "run the batch assistant: many images at once",
        .synopsis = {"--from-drive A:|B: [--count N] DESTINATION...",
                     "--from-list LIST.KVL DESTINATION...",
                     "--from-images [--series] FILE... DESTINATION...",
                     "--from-dir DIR [--format FORMAT] [--increment-from [--max N]] DESTINATION...",
                     "SOURCE --list-only",
                     "SOURCE --check"},
        .arguments = {{.name = "FILE...", .help = "with --from-images: the image files", .kind = ValueKind::kFile}},
        .description =
            "Takes the images of one source, one after the other, and puts each into every destination given: "
            "image files, a host directory, floppies. --list-only lists every directory of each image instead.\n\n"
            "Existing files are replaced only with --overwrite yes (or --yes, or an answer on a terminal); "
            "--insert ready answers the questions to insert each floppy.",
        .options =
            {{"Source, exactly one",
              {{.name = "--from-drive", .value = "A:|B:", .help = "read floppies in this drive, one after the other",
                .kind = ValueKind::kDrive},
               {.name = "--count", .value = "N", .help = "with --from-drive: how many floppies (default 1)"},
               {.name = "--from-list", .value = "LIST.KVL", .help = "the image files an image list names",
                .kind = ValueKind::kFile},
               {.name = "--from-images", .help = "the image files given as FILE arguments"},
               {.name = "--series",
                .help = "with --from-images: each FILE's numbered successors (DISK2.IMA, ...) that exist as well"},
               {.name = "--from-dir", .value = "DIR",
                .help = "pack a host directory tree into as many new images as it takes",
                .kind = ValueKind::kDirectory},
               {.name = "--format", .shortName = 'f', .value = "FORMAT",
                .help = "with --from-dir: the format of the new images, " + FormatNameList() + " (default 1.44M)",
                .choices = FormatNames()},
               {.name = "--increment-from", .help = "with --from-dir: go on with DIR2, DIR3, ..."},
               {.name = "--max", .value = "N", .help = "with --increment-from: at most N directories after DIR"}}},
             {"Destinations, one or more",
              {{.name = "--to-images", .value = "NAME",
                .help = "save each image as NAME (.IMA added), then under the next numbered names",
                .kind = ValueKind::kFile},
               {.name = "--list", .value = "LIST.KVL", .help = "with --to-images: write an image list of them",
                .kind = ValueKind::kFile},
               {.name = "--comment", .value = "TEXT", .help = "with --list: a comment at the end of the list"},
               {.name = "--truncate",
                .help = "with --to-images: cut each file after the last cylinder that holds data"},
               {.name = "--to-dir", .value = "DIR", .help = "extract every file, the directory tree recreated",
                .kind = ValueKind::kDirectory},
               {.name = "--increment-to", .help = "with --to-dir: put each image in DIR, DIR2, ..."},
               {.name = "--to-drive", .value = "A:|B:", .help = "write each image onto floppies in this drive",
                .kind = ValueKind::kDrive},
               {.name = "--copies", .value = "N", .help = "with --to-drive: floppies written of each image"},
               {.name = "--reformat", .help = "with --to-drive: format each floppy before writing it",
                .aliases = {"--format-disks"}}}},
             {"Instead of destinations",
              {{.name = "--list-only", .help = "list every directory of each image"},
               {.name = "--check", .help = "check each image for damage and print a table of what was found"}}},
             {"Output", {JsonOption()}},
             {"Earlier spellings, still taken",
              {{.name = "--from-floppies", .value = "N", .help = "--from-drive A: --count N (another drive: --drive)"},
               {.name = "--to-floppies", .help = "--to-drive A: (another drive: --drive)"},
               {.name = "--drive", .value = "A:|B:",
                .help = "the drive of --from-floppies or --to-floppies, where only one of them is given",
                .kind = ValueKind::kDrive},
               {.name = "--increment",
                .help = "--increment-from or --increment-to, where only one of them can be meant"}}},
             DriveOptions()}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    BatchSetup setup;
    int exitCode = kExitOk;
    if (!ReadSetup(ctx, args, setup, exitCode)) return exitCode;
    CliUserInterface& ui = ctx.ui;
    Drives drives;
    DiskTransfers disks;
    if (setup.source == BatchSourceKind::Floppies || setup.toFloppies) {
      if (!SetUpDrives(ctx, args, drives)) return kExitFailed;
      const BatchOptions fromSettings = BatchOptionsFrom(drives.settings);
      setup.options.ignoreRead = fromSettings.ignoreRead;
      setup.options.ignoreWrite = fromSettings.ignoreWrite;
      setup.options.verify = fromSettings.verify;
      setup.options.checkDiskBeforeWrite = fromSettings.checkDiskBeforeWrite;
      disks = DriveTransfers(ui, *drives.system);
    }
    if (args.Has("--check")) return CheckEveryImage(ctx, ui, setup, disks);
    BatchTally tally(ui, setup);
    BatchHooks hooks = tally.Hooks();
    const bool json = args.Has("--json");
    if (args.Has("--list-only")) {
      std::string current;
      ListingDestination listing(ctx, current, json);
      const bool complete = ListOnly(ctx, ui, setup, disks, hooks, listing, current);
      return tally.Finish(ctx, complete, json, Json{{"listing", listing.images}});
    }
    if (setup.source == BatchSourceKind::Images) {
      // Every destination only reads the image: it is read where it lies.
      ImageFileView view;
      view.codePage = ctx.codePage;
      hooks.loadImage = [&view](const std::string& path, FatVolume&) { return view.Open(path); };
      return tally.Finish(ctx, RunBatch(ui, view, setup, disks, hooks).done, json);
    }
    ImageStore image(&ui);
    image.codePage = ctx.codePage;
    image.longNames = ctx.longNames;
    return tally.Finish(ctx, RunBatch(ui, image, setup, disks, hooks).done, json);
  }

private:
  bool ListOnly(Context& ctx, UserInterface& ui, const BatchSetup& setup, const DiskTransfers& disks,
                const BatchHooks& hooks, ListingDestination& listing, std::string& current) {
    std::vector<BatchDestination*> destinations{&listing};
    if (setup.source == BatchSourceKind::Images) {
      // Listing reads the images where they lie, not whole.
      ImageFileView view;
      view.codePage = ctx.codePage;
      ImageSetSource source(ui, setup.images, [&current, &view](const std::string& path, FatVolume&) {
        current = path;
        return view.Open(path);
      });
      return RunBatchWith(ui, view, source, destinations, hooks);
    }
    ImageStore image(&ui);
    image.codePage = ctx.codePage;
    image.longNames = ctx.longNames;
    std::unique_ptr<BatchSource> source;
    if (setup.source == BatchSourceKind::Floppies)
      source = std::make_unique<FloppySetSource>(ui, disks, setup.floppies.drive, setup.floppies.count,
                                                 setup.options.ignoreRead, nullptr);
    else
      source = std::make_unique<DirectorySource>(ui, setup.directory, nullptr);
    return RunBatchWith(ui, image, *source, destinations, hooks);
  }

  bool ReadSetup(Context& ctx, const Arguments& args, BatchSetup& setup, int& exitCode) {
    auto usage = [&](const std::string& text) {
      exitCode = ctx.UsageError(text, Usage());
      return false;
    };
    auto fail = [&](const std::string& text) {
      exitCode = ctx.Fail(text);
      return false;
    };
    // Floppies are read from --from-drive and written to --to-drive; the
    // earlier --from-floppies N and --to-floppies take A: or --drive.
    const bool fromFloppies = args.Has("--from-drive") || args.Has("--from-floppies"),
               fromList = args.Has("--from-list"), fromImages = args.Has("--from-images"),
               fromDir = args.Has("--from-dir");
    if (fromFloppies + fromList + fromImages + fromDir != 1)
      return usage("batch needs exactly one of --from-drive, --from-list, --from-images, --from-dir");
    const bool toImages = args.Has("--to-images"), toDir = args.Has("--to-dir"),
               toFloppies = args.Has("--to-drive") || args.Has("--to-floppies"),
               listOnly = args.Has("--list-only") || args.Has("--check");
    if (listOnly && (toImages || toDir || toFloppies)) return usage("--list-only and --check take no destination");
    if (!listOnly && !toImages && !toDir && !toFloppies)
      return usage("batch needs at least one of --to-images, --to-dir, --to-drive (or --list-only)");
    if (!args.positional().empty() && !fromImages) return usage("unexpected argument " + args.positional()[0]);

    // Options that belong to one side only.
    struct Needs {
      const char* option;
      bool present;
      const char* needed;
    } const needs[] = {
        {"--series", fromImages, "--from-images"},   {"--format", fromDir, "--from-dir"},
        {"--max", fromDir, "--from-dir"},            {"--increment-from", fromDir, "--from-dir"},
        {"--list", toImages, "--to-images"},         {"--truncate", toImages, "--to-images"},
        {"--increment-to", toDir, "--to-dir"},       {"--count", fromFloppies, "--from-drive"},
        {"--copies", toFloppies, "--to-drive"},      {"--reformat", toFloppies, "--to-drive"},
        {"--comment", args.Has("--list"), "--list"},
    };
    for (const Needs& n : needs)
      if (args.Has(n.option) && !n.present) return usage(std::string(n.option) + " goes with " + n.needed);
    if (args.Has("--count") && args.Has("--from-floppies"))
      return usage("--count and --from-floppies N both give the number of floppies: give one");

    // --increment and --drive name the side that can take them.
    bool incrementFrom = args.Has("--increment-from"), incrementTo = args.Has("--increment-to");
    if (args.Has("--increment")) {
      if (fromDir && toDir) return usage("--increment could mean --increment-from or --increment-to: say which");
      if (!fromDir && !toDir) return usage("--increment goes with --from-dir or --to-dir");
      (fromDir ? incrementFrom : incrementTo) = true;
    }
    if (args.Has("--max") && !incrementFrom) return usage("--max goes with --increment");
    std::optional<std::string> fromDrive = args.Value("--from-drive"), toDrive = args.Value("--to-drive");
    if (args.Has("--drive")) {
      if (fromFloppies && toFloppies) return usage("--drive could mean --from-drive or --to-drive: say which");
      if (!fromFloppies && !toFloppies) return usage("--drive goes with --from-floppies or --to-floppies");
      std::optional<std::string>& side = fromFloppies ? fromDrive : toDrive;
      if (side) return usage("--drive names a drive already given: give one");
      side = args.Value("--drive");
    }
    if (fromDrive && !ParseDriveLetter(*fromDrive, setup.floppies.drive)) return usage("drives are A: and B:");
    if (toDrive && !ParseDriveLetter(*toDrive, setup.floppySet.drive)) return usage("drives are A: and B:");

    // The source.
    unsigned long number = 0;
    if (fromFloppies) {
      setup.source = BatchSourceKind::Floppies;
      const auto count = args.Has("--count") ? args.Value("--count") : args.Value("--from-floppies");
      if (count && (!ParseCount(*count, 65535, number) || number == 0))
        return usage("the number of floppies goes from 1 to 65535");
      if (count) setup.floppies.count = static_cast<std::uint16_t>(number);
    } else if (fromList) {
      const std::string list = *args.Value("--from-list");
      struct stat st{};
      if (stat(list.c_str(), &st) != 0)
        return fail(FormatTextId(kTxtErrorReadingFile, {list}) + ": " + std::strerror(errno));
      if (!LoadOfferedList(list, setup))
        return fail(FormatTextId(kTxtErrorReadingFile, {list}) + ": it names no existing image file");
    } else if (fromImages) {
      setup.source = BatchSourceKind::Images;
      if (args.positional().empty()) return usage("--from-images needs at least one FILE");
      for (const std::string& file : args.positional()) {
        if (IsDirectory(file) || !FileExists(file)) return fail("no image file " + file);
        setup.images.AddImageSeries(file, args.Has("--series"));
      }
    } else {
      setup.source = BatchSourceKind::Directory;
      setup.directory.root = *args.Value("--from-dir");
      setup.directory.increment = incrementFrom;
      if (args.Has("--format")) {
        const auto row = FindFormatRow(*args.Value("--format"));
        if (!row) return usage("unknown format " + *args.Value("--format"));
        setup.directory.formatRow = *row;
      }
      if (args.Has("--max")) {
        if (!ParseCount(*args.Value("--max"), 65535, number)) return usage("--max takes a number from 0 to 65535");
        setup.directory.maxIncrements = static_cast<std::uint16_t>(number);
      }
      if (!IsDirectory(setup.directory.root)) return fail("no directory " + setup.directory.root);
    }

    // The destinations.
    setup.options.truncIma = args.Has("--truncate");
    if (toImages) {
      setup.toImages = true;
      setup.imageSet.fileName = *args.Value("--to-images");
      setup.imageSet.listFile = args.Value("--list").value_or("");
      setup.imageSet.comment = args.Value("--comment");
    }
    if (toDir) {
      setup.toExtraction = true;
      setup.extraction.directory = *args.Value("--to-dir");
      setup.extraction.increment = incrementTo;
      if (setup.extraction.directory.empty()) return usage("--to-dir needs a directory");
    }
    if (toFloppies) {
      setup.toFloppies = true;
      setup.floppySet.format = args.Has("--reformat");
      if (args.Has("--copies")) {
        if (!ParseCount(*args.Value("--copies"), 65535, number)) return usage("--copies takes a number");
        setup.floppySet.copies = static_cast<std::uint16_t>(number);
      }
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<Command> MakeBatchCommand() { return std::make_unique<BatchCommand>(); }

}  // namespace kvx::cli
