#pragma once
// Loading and saving images for the commands, with errors a shell user can act on.

#include "Command.h"

#include <string>

namespace kvx {
class ImageStore;
}

namespace kvx::cli {

// Loads an image file; on failure prints why and returns false.
bool LoadImage(Context& ctx, const std::string& path, ImageStore& image);
// Builds the directory tree; on failure prints why and returns false.
bool RequireTree(Context& ctx, const std::string& path, ImageStore& image);
bool SaveImage(Context& ctx, const std::string& path, bool truncate, ImageStore& image);
// Makes an image path such as "\games\chess" (or "/games/chess") current.
bool ChangeToImagePath(Context& ctx, ImageStore& image, const std::string& imagePath);

}  // namespace kvx::cli
