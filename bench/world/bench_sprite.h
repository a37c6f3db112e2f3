// A sprite definition for the world benchmarks: `frames` frames of 32 x 32 half-transparent pixels side by
// side in a loaded atlas, so that drawing costs what a real sprite's does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/memory_image.h"
#include "space/world/animation_detail.h"

namespace WorldBench {

constexpr int kFrameSize = 32; // pixels

inline Animation::SAniDef& AddBenchSprite(const std::string& name, int frames, int type, int fps)
{
    Animation::SAniDef& def = Animation::AniDefs[name];
    def.NumFrames = frames;
    def.FPS = fps;
    def.Duration = frames * 100 / fps;
    def.Type = type;
    def.Size = {kFrameSize, kFrameSize};
    def.Org = {kFrameSize * 0.5f, kFrameSize * 0.5f};
    def.Frames = std::make_unique<Animation::SFrame[]>(static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k)
        def.Frames[k] = {static_cast<int16_t>(k * kFrameSize), 0, 0, 0, kFrameSize, kFrameSize};
    def.Image = std::make_unique<Kit::MemoryImage>();
    std::vector<uint32_t> bits(static_cast<size_t>(frames) * kFrameSize * kFrameSize, 0x80C08040u);
    def.Image->SetBits(bits.data(), frames * kFrameSize, kFrameSize);
    def.Generation = 1;
    return def;
}

} // namespace WorldBench
