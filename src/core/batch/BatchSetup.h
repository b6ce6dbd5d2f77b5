#pragma once
// Everything a batch run needs to know, filled by the Batch dialog or the
// command line: the source with its fields, which destinations are active
// with theirs, and the settings the run reads.

#include "batch/ImageFileList.h"
#include "image/FormatTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kvx {

struct Settings;

enum class BatchSourceKind { Floppies, Images, Directory };

// The settings a run reads.
struct BatchOptions {
  bool ignoreRead = false;
  bool ignoreWrite = false;
  bool verify = true;
  bool checkDiskBeforeWrite = true;
  bool truncIma = true;
  bool overwriteExtract = true;
};
BatchOptions BatchOptionsFrom(const Settings& settings);

struct FloppySourceSetup {
  std::uint8_t drive = 0;  // 0 = A:, 1 = B:
  std::uint16_t count = 1;
};

struct DirectorySourceSetup {
  std::string root;
  bool increment = false;           // go on with the next numbered directories
  std::uint16_t maxIncrements = 0;  // 0: no limit
  std::size_t formatRow = kRow144;
};

struct ImageSetTarget {
  std::string fileName;                // the first image of the set
  std::string listFile;                // empty: no list written
  std::optional<std::string> comment;  // written at the end of the list when set
  bool replaceListFile = false;        // an existing list file was already agreed to be replaced
};

struct ExtractionTarget {
  std::string directory;
  bool increment = true;  // each image into the next numbered directory
};

struct FloppySetTarget {
  std::uint16_t copies = 1;
  bool format = false;
  std::uint8_t drive = 0;
};

struct BatchSetup {
  BatchSourceKind source = BatchSourceKind::Floppies;
  FloppySourceSetup floppies;
  ImageFileList images;
  DirectorySourceSetup directory;

  // The destinations, in the order they receive each image.
  bool toImages = false;
  bool toExtraction = false;
  bool toFloppies = false;
  ImageSetTarget imageSet;
  ExtractionTarget extraction;
  FloppySetTarget floppySet;

  BatchOptions options;
};

}  // namespace kvx
