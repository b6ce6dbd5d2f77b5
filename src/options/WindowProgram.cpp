#include "WindowProgram.h"

namespace kvx::options {

ProgramDef WindowProgram() {
  return {
      .name = "kavornix",
      .summary = "floppy disks and their FAT12 images, in a window",
      .version = KAVORNIX_VERSION,
      .synopsis = {"[--settings FILE] [IMAGE]", "--help", "--version"},
      .description =
          "Kavornix works with 5.25-inch and 3.5-inch floppy disks and their FAT12 images: it reads a whole "
          "floppy into an image in memory, writes, formats and compares floppies, saves and loads image files, "
          "creates new images in ten formats, works as a file manager inside the image (list, extract, inject, "
          "delete, directories, label, defragment, change format) and runs a batch assistant over sets of "
          "floppies, image files and host directory trees.\n\n"
          "Qt's own options (-platform, -style, ...) are accepted too.",
      .arguments = {{.name = "IMAGE", .help = "opened when it is an image file", .kind = ValueKind::kFile}},
      .options = {{"Options",
                   {{.name = "--settings", .value = "FILE",
                     .help = "read and write the settings in FILE (default: $KAVORNIX_SETTINGS, else "
                             "~/.config/kavornix/KAVORNIX.INI)",
                     .kind = ValueKind::kFile},
                    {.name = "--help", .shortName = 'h', .help = "show this help"},
                    {.name = "--version", .shortName = 'v', .help = "show the version"}}}},
      .sections =
          {{"Languages",
            "The window speaks English or French, and German from the module KAVORNDE.T16; the sLanguage "
            "setting chooses, else the system's language (LC_ALL, LC_MESSAGES, LANG). Language modules "
            "KAVORN*.T16 are looked for beside the program and in its data directory, share/kavornix."},
           {"Environment",
            "KAVORNIX_SETTINGS names the settings file to use instead of the default one. XDG_CONFIG_HOME "
            "moves it."},
           {"Files",
            "~/.config/kavornix/KAVORNIX.INI holds the settings, shared with kavornix-cli; the window writes "
            "them when it closes."}},
      .seeAlso = {"kavornix-cli(1)"}};
}

}  // namespace kvx::options
