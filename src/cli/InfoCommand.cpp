// kavornix-cli info FILE: geometry, sizes, free space, label and serial number.

#include "Command.h"
#include "CommandList.h"
#include "DirectoryListing.h"
#include "ImageAccess.h"

#include "image/BootSectorLayout.h"
#include "image/TreeWalk.h"
#include "image/ImageStore.h"
#include "imagefile/DecodedImage.h"
#include "imagefile/ImageFile.h"
#include "imagefile/ImageFileView.h"
#include "shell/CodePage.h"
#include "shell/NumberFormat.h"

#include <cstdio>
#include <ostream>

namespace kvx::cli {

namespace {

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

class InfoCommand : public Command {
public:
  options::CommandDef Definition() const override {
    return {.name = "info",
            .summary = "show the geometry, sizes and label of an image",
            .synopsis = {"FILE"},
            .arguments = {{.name = "FILE", .kind = options::ValueKind::kFile}},
            .description = "Shows the geometry, sizes, free and used space, counts of files and directories, "
                           "volume label, serial number and OEM name of an image.",
            .options = {{"Options", {JsonOption()}}}};
  }

  int Run(Context& ctx, const Arguments& args) override {
    if (args.positional().size() != 1) return ctx.UsageError("info needs one FILE", Usage());
    const std::string& path = args.positional()[0];
    ImageFileView image;
    if (!OpenImageToRead(ctx, path, image) || !RequireTree(ctx, path, image)) return kExitFailed;
    const ImageFileFacts& facts = image.facts();

    const std::uint8_t* b = image.bootHead.data();
    const unsigned heads = image.Heads(), sectors = image.SectorsPerTrack();
    const std::uint32_t total = boot::TotalSectors(b);
    const std::uint32_t freeClusters = image.FreeClusterCount();
    const std::uint64_t usedBytes = std::uint64_t{image.dataClusters - freeClusters} * image.clusterBytes;
    const TreeCounts counts = CountTree(image);
    const std::string oemName =
        OemToUtf8(std::string(reinterpret_cast<const char*>(b + boot::kOemName), 8), ctx.codePage);
    if (args.Has("--json")) {
      Json document = JsonDocument();
      document["image"] = path;
      document["containers"] = Json::array();
      for (const ImageContainer c : facts.containers) document["containers"].push_back(ContainerName(c));
      document["comment"] = facts.comment.empty() ? Json(nullptr) : Json(facts.comment);
      document["damaged_sectors"] = image.damagedSectors;
      document["capacity_bytes"] = image.TotalBytes();
      document["cylinders"] = heads && sectors ? Json(total / (heads * sectors)) : Json(nullptr);
      document["heads"] = heads;
      document["sectors_per_track"] = sectors;
      document["total_sectors"] = total;
      document["bytes_per_sector"] = boot::Get16(b, boot::kBytesPerSector);
      document["media_byte"] = b[boot::kMedia];
      document["image_bytes"] = image.imageSize;
      document["cluster_bytes"] = image.clusterBytes;
      document["data_clusters"] = image.dataClusters;
      document["free_clusters"] = freeClusters;
      document["free_bytes"] = image.FreeBytes();
      document["used_bytes"] = usedBytes;
      document["truncated_bytes"] = TruncatedImageSize(image);
      document["fat_copies"] = image.fatCount;
      document["fat_bytes"] = image.fatBytes;
      document["fat_bits"] = image.IsFat12() ? 12 : 16;
      document["root_entries"] = image.rootEntries;
      document["files"] = counts.files;
      document["file_bytes"] = counts.bytes;
      document["directories"] = counts.directories;
      document["label"] = LabelJson(image, ctx.codePage);
      document["serial"] = SerialJson(image);
      document["oem_name"] = oemName;
      PrintJson(ctx.out, document);
      return kExitOk;
    }
    auto line = [&](const char* name, const std::string& value) {
      char label[24];
      std::snprintf(label, sizeof label, "%-20s", name);
      ctx.out << label << value << "\n";
    };
    auto bytes = [](std::uint64_t n) { return std::to_string(n) + " bytes"; };

    line("File:", path);
    if (!facts.containers.empty()) {
      line("Container:", DescribeContainers(facts.containers));
      // A comment of several lines goes on under its label.
      std::string comment = facts.comment.empty() ? "(none)" : facts.comment;
      for (std::size_t at = 0; (at = comment.find('\n', at)) != std::string::npos; at += 21)
        comment.replace(at, 1, "\n" + std::string(20, ' '));
      line("Comment:", comment);
      std::string damage = image.damagedSectors.empty() ? "none" : "";
      for (const std::string& track : image.damagedSectors)
        damage += (damage.empty() ? "" : "\n" + std::string(20, ' ')) + track;
      line("Damaged sectors:", damage);
    }
    line("Capacity:", FormatSize(image.TotalBytes()));
    line("Cylinders:", heads && sectors ? std::to_string(total / (heads * sectors)) : "?");
    line("Heads:", std::to_string(heads));
    line("Sectors per track:", std::to_string(sectors));
    line("Total sectors:", std::to_string(total));
    line("Bytes per sector:", std::to_string(boot::Get16(b, boot::kBytesPerSector)));
    line("Media byte:", "0x" + Hex(b[boot::kMedia], 2));
    line("Image size:", bytes(image.imageSize));
    line("Cluster size:", bytes(image.clusterBytes));
    line("Data clusters:", std::to_string(image.dataClusters));
    line("FAT copies:", std::to_string(image.fatCount) + " of " + bytes(image.fatBytes) +
                            (image.IsFat12() ? " (12-bit)" : " (16-bit)"));
    line("Root entries:", std::to_string(image.rootEntries));
    line("Free space:", bytes(image.FreeBytes()) + " (" + std::to_string(freeClusters) + " clusters)");
    line("Used space:", bytes(usedBytes));
    line("Truncated size:", bytes(TruncatedImageSize(image)));

    line("Files:", std::to_string(counts.files) + " (" + bytes(counts.bytes) + ")");
    line("Directories:", std::to_string(counts.directories));

    std::string label;
    line("Label:", image.GetVolumeLabel(label) ? OemToUtf8(label, ctx.codePage) : "(none)");
    line("Serial number:", SerialText(image));
    line("OEM name:", oemName);
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() { return std::make_unique<InfoCommand>(); }

}  // namespace kvx::cli
