// For the game's fuzz targets: animation definitions with a blank atlas, so objects find their animations
// without the data set.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/graphics/memory_image.h"
#include "space/world/animation_detail.h"

namespace FuzzAnimations {

// A looping definition of that many square frames of the given size in pixels.
inline void AddDefinition(const char* name, int frames, int size)
{
    Animation::SAniDef& def = Animation::AniDefs[name];
    def.NumFrames = frames;
    def.Type = Animation::Loop;
    def.Size = {size, size};
    def.Frames = std::make_unique<Animation::SFrame[]>(static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k)
        def.Frames[k] = Animation::SFrame{static_cast<int16_t>(k * size), 0, 0, 0, static_cast<int16_t>(size),
                                          static_cast<int16_t>(size)};
    def.Image = std::make_unique<Kit::MemoryImage>();
    def.Image->Create(size * frames, size);
    def.Generation = 1;
}

} // namespace FuzzAnimations
