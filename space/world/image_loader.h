// The world's image loader seam: the application installs its image lookup, world code loads images by name.
#pragma once

#include <memory>
#include <string>

#include "framework/graphics/memory_image.h"

namespace World {

// Loads an image by name, trying the loader's own extensions and places; null when nothing loads. The
// result holds bits only (nothing committed to a display), so it may be made on the level loader thread.
using ImageLoader = std::unique_ptr<Kit::MemoryImage> (*)(const std::string& name);

// Installs a loader; null puts back the built-in one, which reads TGA, JPEG, PNG, GIF and JPEG-2000 files
// (with a separate "_name" alpha picture) through the file layer from disk and data.pak.
void SetImageLoader(ImageLoader loader);
// Loads through the installed loader.
std::unique_ptr<Kit::MemoryImage> LoadImage(const std::string& name);
// The built-in loader.
std::unique_ptr<Kit::MemoryImage> LoadImageFromFiles(const std::string& name);

} // namespace World
