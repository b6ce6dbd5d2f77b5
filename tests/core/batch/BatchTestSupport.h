#pragma once
// Shared by the batch tests: images with known files, and what an image holds.

#include "image/FatVolume.h"
#include "image/ImageStore.h"
#include "image/NewImage.h"
#include "imagefile/ImageFile.h"
#include "support/ImageBuilder.h"
#include "support/ScriptedUserInterface.h"

#include <map>
#include <string>

namespace kvx::test {

// A new 1.44 MB image holding files in its root.
inline bool MakeImage(FatVolume& image, const std::map<std::string, std::string>& files) {
  if (!CreateEmptyImage(image, 6) || !image.ParseBootSector()) return false;
  ImageBuilder build(image);
  for (const auto& [name, content] : files) build.AddFile(0, name, content);
  build.Refresh();
  return image.EnsureTree();
}

// Every file of the image by its path ("\DIR\NAME.EXT"), with its content;
// directories end with "\" and have no content.
inline void CollectFiles(FatVolume& image, const std::string& prefix, std::map<std::string, std::string>& out) {
  std::vector<ListEntry> items;
  image.FillListEntries(kSortDiskOrder, items);
  for (const ListEntry& item : items) {
    if (item.rawName[0] == '.') continue;
    const DirNode& node = (*image.currentNodes)[item.nodeIndex];
    std::string name(node.name.begin(), node.name.end());
    name.erase(name.find_last_not_of(' ') + 1);
    std::string ext(node.ext.begin(), node.ext.end());
    ext.erase(ext.find_last_not_of(' ') + 1);
    if (!ext.empty()) name += "." + ext;
    const std::string path = prefix + "\\" + name;
    if (item.isDirectory) {
      out[path + "\\"] = "";
      KeepCurrentDirectory back(image);
      if (image.ChangeDirectory(DirectoryMove::Enter, item.nodeIndex)) CollectFiles(image, path, out);
      continue;
    }
    std::string content;
    if (node.size != 0) {
      std::uint32_t length = node.size;
      std::vector<std::uint8_t> bytes;
      image.ReadChain(node.cluster, length, bytes);
      content.assign(bytes.begin(), bytes.begin() + node.size);
    }
    out[path] = content;
  }
}

inline std::map<std::string, std::string> ImageFiles(FatVolume& image) {
  std::map<std::string, std::string> out;
  if (!image.EnsureTree()) return out;
  KeepCurrentDirectory back(image);
  image.ChangeDirectory(DirectoryMove::Root);
  CollectFiles(image, "", out);
  return out;
}

inline std::map<std::string, std::string> ImageFileFiles(const std::string& path) {
  ScriptedUserInterface ui;
  ImageStore image(&ui);
  if (!LoadImageFile(ui, path, nullptr, image)) return {{"<unreadable>", path}};
  return ImageFiles(image);
}

}  // namespace kvx::test
