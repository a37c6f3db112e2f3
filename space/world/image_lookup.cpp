// The game's image lookup hook.
#include "space/world/image_lookup.h"

#include <atomic>

namespace {

// Installed on the main thread at start-up, read by the loader thread too.
std::atomic<ImageLookup> gImageLookup{nullptr};

} // namespace

ImageLookup SetImageLookup(ImageLookup lookup)
{
    return gImageLookup.exchange(lookup);
}

Kit::Image* GetCachedImage(const std::string& name)
{
    const ImageLookup lookup = gImageLookup.load();
    return lookup ? lookup(name) : nullptr;
}

void PreloadImages(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        static_cast<void>(GetCachedImage(name));
}
