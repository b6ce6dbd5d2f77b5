#include "ImageAccess.h"

#include "image/ImageStore.h"
#include "imagefile/ImageFile.h"
#include "shell/CodePage.h"
#include "shell/PathUtils.h"
#include "shell/TextIds.h"
#include "shell/Texts.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace kvx::cli {

bool LoadImage(Context& ctx, const std::string& path, ImageStore& image) {
  image.SetUserInterface(&ctx.ui);
  if (LoadImageFile(ctx.ui, path, nullptr, image)) return true;
  std::string why;
  std::ifstream probe(path, std::ios::binary);
  if (!probe) why = std::strerror(errno);
  else if (!FindBootSector(path).found) why = "no FAT boot sector with 512-byte sectors in its first 16 KB";
  else why = "the image is damaged or shorter than its used clusters";
  ctx.Fail(FormatTextId(kTxtErrorReadingFile, {path}) + ": " + why);
  return false;
}

bool RequireTree(Context& ctx, const std::string& path, ImageStore& image) {
  if (image.EnsureTree()) return true;
  ctx.Fail("the directory tree of " + path + " cannot be read: " + OemToUtf8(image.TreeError(), ctx.codePage));
  return false;
}

bool SaveImage(Context& ctx, const std::string& path, bool truncate, ImageStore& image) {
  errno = 0;
  if (SaveImageFile(ctx.ui, path, truncate, image)) return true;
  const int error = errno;
  ctx.Fail(FormatTextId(kTxtErrorWritingFile, {path}) + (error ? std::string(": ") + std::strerror(error) : ""));
  return false;
}

bool ChangeToImagePath(Context& ctx, ImageStore& image, const std::string& imagePath) {
  image.ChangeDirectory(DirectoryMove::Root);
  std::string part;
  auto enter = [&]() {
    if (part.empty() || part == ".") return true;
    const bool ok = part == ".." ? image.ChangeDirectory(DirectoryMove::Parent)
                                 : image.ChangeDirectoryByName(part);
    if (!ok) ctx.Fail("no directory " + imagePath + " in the image");
    part.clear();
    return ok;
  };
  for (char c : imagePath) {
    if (c == '\\' || c == '/') {
      if (!enter()) return false;
    } else {
      part += c;
    }
  }
  return enter();
}

}  // namespace kvx::cli
