#include "BatchCheck.h"

#include "batch/BatchDestination.h"
#include "batch/BatchSetup.h"
#include "batch/DirectorySource.h"
#include "batch/FloppySetSource.h"
#include "batch/ImageSetSource.h"
#include "batch/RunBatch.h"
#include "check/CheckImage.h"
#include "image/ImageStore.h"
#include "imagefile/ImageFile.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>

namespace kvx::cli {

namespace {

struct Row {
  std::string image;
  std::string state;  // clean, findings, not an image
  std::size_t findings = 0;
  std::string kinds;
};

// Checks each image it is given; the source's loader names it first.
class CheckDestination : public BatchDestination {
public:
  bool Begin() override { return true; }
  bool End() override { return true; }
  bool Put(FatVolume& image) override {
    const CheckReport report = CheckImage(image);
    Row row{Name(), report.findings.empty() ? "clean" : "findings", report.findings.size(), {}};
    std::set<std::string> kinds;
    for (const Finding& f : report.findings)
      if (kinds.insert(KindName(f.kind)).second) row.kinds += (row.kinds.empty() ? "" : ", ") + std::string(KindName(f.kind));
    rows.push_back(std::move(row));
    current.clear();
    return true;
  }
  std::string Name() const { return current.empty() ? std::to_string(rows.size() + 1) : current; }

  std::string current;
  std::vector<Row> rows;
};

void PrintTable(std::ostream& out, const std::vector<Row>& rows) {
  std::size_t width = 5;
  for (const Row& r : rows) width = std::max(width, r.image.size());
  auto pad = [](std::string text, std::size_t n) { return text.size() < n ? text + std::string(n - text.size(), ' ') : text; };
  out << pad("IMAGE", width) << "  " << pad("STATE", 12) << "  " << pad("FINDINGS", 8) << "  KINDS\n";
  for (const Row& r : rows)
    out << pad(r.image, width) << "  " << pad(r.state, 12) << "  " << pad(std::to_string(r.findings), 8) << "  "
        << r.kinds << "\n";
}

}  // namespace

int CheckEveryImage(Context& ctx, UserInterface& ui, const BatchSetup& setup, const DiskTransfers& disks) {
  CheckDestination check;
  std::vector<BatchDestination*> destinations{&check};
  // Whole images, so that damaged ones load as they are.
  ImageStore image(&ui);
  image.codePage = ctx.codePage;
  std::unique_ptr<BatchSource> source;
  if (setup.source == BatchSourceKind::Images) {
    source = std::make_unique<ImageSetSource>(ui, setup.images, [&](const std::string& path, FatVolume& into) {
      check.current = path;
      const Status loaded = LoadImageFile(ui, path, nullptr, into);
      if (!loaded && loaded.cause() == Cause::NotAnImage) {
        check.rows.push_back({path, "not an image", 0, loaded.detail()});
        check.current.clear();
      }
      return loaded;
    });
  } else if (setup.source == BatchSourceKind::Floppies) {
    source = std::make_unique<FloppySetSource>(ui, disks, setup.floppies.drive, setup.floppies.count,
                                               setup.options.ignoreRead, nullptr);
  } else {
    source = std::make_unique<DirectorySource>(ui, setup.directory, nullptr);
  }
  const bool ran = RunBatchWith(ui, image, *source, destinations);
  PrintTable(ctx.out, check.rows);
  const bool allClean = std::all_of(check.rows.begin(), check.rows.end(), [](const Row& r) { return r.state == "clean"; });
  return ran && allClean ? kExitOk : kExitFailed;
}

}  // namespace kvx::cli
