#include "CliProgram.h"

#include "FormatNames.h"

namespace kvx::cli {

options::OptionGroup EveryCommandOptions() {
  return {"Options of every command",
          {{.name = "--yes", .shortName = 'y',
            .help = "answer yes to every question instead of asking: replace a file, insert the next floppy, "
                    "write over a disk that holds files"},
           {.name = "--no", .help = "answer no to every question instead of asking"},
           {.name = "--all",
            .help = "answer All (this one and every later one) where a question offers it, otherwise yes"},
           {.name = "--replace", .value = "WHEN",
            .help = "replace a file of the same name in the image: ask (on a terminal; elsewhere the file in the "
                    "image is kept), yes, no, or all",
            .choices = {"ask", "yes", "no", "all"}},
           {.name = "--overwrite", .value = "WHEN",
            .help = "replace an existing host file: ask (on a terminal; elsewhere the file is kept), yes or no",
            .choices = {"ask", "yes", "no"}},
           {.name = "--force", .help = "replace existing host files without asking (--overwrite yes)"},
           {.name = "--insert", .value = "WHEN",
            .help = "the questions to insert the next floppy of a set: ask, ready (the floppy is in the drive "
                    "when asked) or cancel",
            .choices = {"ask", "ready", "cancel"}},
           {.name = "--write-over", .value = "WHEN",
            .help = "write over a floppy that holds files: ask (elsewhere: no), yes or no",
            .choices = {"ask", "yes", "no"}},
           {.name = "--disk-error", .value = "WHAT",
            .help = "what to do on a disk error: ask (elsewhere: abort), abort, retry[:N] (retry an error N "
                    "times, 3 by default, then abort) or ignore (keep what can be read and go on)",
            .choices = {"ask", "abort", "retry", "ignore"}},
           {.name = "--set", .value = "KEY=VALUE",
            .help = "use VALUE for the setting KEY of the settings file for this command only, such as --set "
                    "OnlyStdFmt=false or --set Verify=off (switches take true/false, yes/no, on/off, 1/0); may be "
                    "given again for other settings"},
           {.name = "--quiet", .shortName = 'q',
            .help = "no progress lines and no closing summary (errors and warnings are still shown)"},
           {.name = "--code-page", .value = "N",
            .help = "code page of names in images: 437 or 850 (default: the CodePage setting, else 437)",
            .choices = {"437", "850"}},
           {.name = "--short-names",
            .help = "write 8.3 names only, with numeric tails where names would clash, for DOS machines (default: "
                    "the LongNames setting; long names are always read)"},
           {.name = "--help", .shortName = 'h', .help = "show the command's help and do nothing else"}}};
}

options::ProgramDef CliProgram(const std::vector<std::unique_ptr<Command>>& commands) {
  options::ProgramDef program{
      .name = "kavornix-cli",
      .summary = "floppy disks and their FAT12 images on the command line",
      .version = KAVORNIX_VERSION,
      .synopsis = {"COMMAND [ARGUMENTS] [OPTIONS]", "help [COMMAND]", "--version"},
      .description =
          "kavornix-cli works with 5.25-inch and 3.5-inch floppy disks and their FAT12 images: it creates "
          "images, lists them, copies files out of them and into them, changes their label, defragments and "
          "converts them, reads, writes and compares floppies, and runs the batch assistant over many images at "
          "once. It is the engine of the Kavornix window, for scripts and terminals.\n\n"
          "kavornix-cli help COMMAND (or kavornix-cli COMMAND --help) describes a command and every option it "
          "takes.",
      .options = {EveryCommandOptions()},
      .sections =
          {{"Images",
            "Paths inside an image are written with \\ or /, such as \\GAMES\\CHESS. Floppy formats are " +
                FormatNameList() +
                " (or the texts of the format lists, such as \"1.44 Mb\"). Image files are the disk's 512-byte "
                "sectors in order; a header of another program in front of the boot sector is recognised and "
                "skipped. Files are always saved through a temporary file, so a failed save leaves the old file "
                "as it was.",
            true},
           {"Questions",
            "Questions (replace a file? insert the next floppy?) are asked on a terminal; elsewhere the option for "
            "each kind of question (--replace, --overwrite, --insert, --write-over, --disk-error) or --yes, --no, "
            "--all answer them, and without an answer existing files are kept. Every file that cannot be copied "
            "is named on standard error with the reason, whatever the answers."},
           {"Exit status",
            "0 done, 1 the operation failed (the reason is on standard error), 2 wrong arguments; compare: 0 "
            "the disk holds the image, 1 it differs, 2 trouble, as cmp has them; 128+N interrupted by signal N (130 for Ctrl+C, 143 for SIGTERM): "
            "the work stopped at a safe point and left no partial file.",
            true},
           {"Environment",
            "KAVORNIX_SETTINGS names the settings file to use instead of the default one. XDG_CONFIG_HOME and "
            "XDG_DATA_HOME move the directories below."},
           {"Files",
            "~/.config/kavornix/KAVORNIX.INI holds the settings, shared with the Kavornix window: CodePage, "
            "DriveA and DriveB (what stands behind the drives), IgnoreRead, IgnoreWrite, Verify, OnlyStdFmt, "
            "CheckDiskBeforeWrite, AutoRetry and the others. --set KEY=VALUE gives one of them another value for "
            "one command, without changing the file; a refusal that a setting lifts names it.\n\n"
            "~/.local/share/kavornix/drive-a.kvf is the virtual floppy of drive A: when no floppy drive is "
            "bound to it."},
           {"Examples",
            "  kavornix-cli new disk1.ima --format 720K\n"
            "  kavornix-cli inject disk1.ima notes.txt games/ --into '\\DOCS'\n"
            "  kavornix-cli ls disk1.ima -R\n"
            "  kavornix-cli extract disk1.ima '*.TXT' -d out/\n"
            "  kavornix-cli convert disk1.ima --format 1.44M -o big.ima\n"
            "  kavornix-cli read-disk A: disk.ima\n"
            "  kavornix-cli write-disk disk.ima A: --reformat\n"
            "  kavornix-cli sim new virtual.flp --format 1.44M\n"
            "  kavornix-cli compare disk.ima A: --drive-a sim:virtual.flp\n"
            "  kavornix-cli batch --from-dir tree/ --to-images DISK1 --list set.kvl\n"
            "  kavornix-cli batch --from-list set.kvl --to-dir out/"}},
      .seeAlso = {"kavornix(1)", "mtools(1)", "mkfs.fat(8)", "fsck.fat(8)"}};
  for (const auto& c : commands) program.commands.push_back(c->Definition());
  return program;
}

}  // namespace kvx::cli
