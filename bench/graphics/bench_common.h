// What the graphics benchmarks share: the sizes they run at, the Mpx/s counter and the round test
// sprite.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace KitBench {

struct Size {
    int32_t w, h;
};
// Sprite, 256x256 and full screen.
inline constexpr Size kSizes[] = {{32, 32}, {256, 256}, {800, 600}};

inline std::string SizeName(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// Items and the "Mpx/s" rate of a run that touched pixels per iteration.
inline void Count(benchmark::State& state, int64_t pixels)
{
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["Mpx/s"] =
        benchmark::Counter(double(state.iterations() * pixels) / 1e6, benchmark::Counter::kIsRate);
}

// Pixel (x, y) of a round w x h sprite: transparent corners, an opaque middle and a translucent
// soft edge, colours running across it.
inline uint32_t RoundSpritePixel(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const double cx = w / 2.0, cy = h / 2.0, radius = std::min(w, h) / 2.0;
    const double edge = std::max(2.0, radius / 8);
    const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    const uint32_t a = uint32_t(std::lround(std::clamp((radius - d) / edge, 0.0, 1.0) * 255));
    return (a << 24) | (uint32_t(x * 255 / w) << 16) | (uint32_t(y * 255 / h) << 8) | 0x40;
}

}  // namespace KitBench
