// The world's image loader seam and its built-in file loader.
#include "space/world/image_loader.h"

#include <atomic>

#include "framework/imagelib/image_lib.h"

namespace World {

namespace {
// Installed at start-up on the main thread and read by the level loader, hence atomic.
std::atomic<ImageLoader> gLoader{nullptr};
} // namespace

void SetImageLoader(ImageLoader loader)
{
    gLoader.store(loader, std::memory_order_release);
}

std::unique_ptr<Kit::MemoryImage> LoadImage(const std::string& name)
{
    const ImageLoader loader = gLoader.load(std::memory_order_acquire);
    return loader ? loader(name) : LoadImageFromFiles(name);
}

std::unique_ptr<Kit::MemoryImage> LoadImageFromFiles(const std::string& name)
{
    std::unique_ptr<ImageLib::Image> picture = ImageLib::GetImage(name);
    if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return nullptr;
    auto image = std::make_unique<Kit::MemoryImage>();
    image->SetBits(picture->GetBits(), picture->GetWidth(), picture->GetHeight(), false);
    image->mFilePath = name;
    return image;
}

} // namespace World
