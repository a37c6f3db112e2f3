// The parallax star field: per-cell seeded multiply-with-carry generators place the stars of each layer.
#include "space/world/starfield.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "framework/graphics/graphics.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/lua_config.h"
#include "space/world/image_lookup.h"

namespace Starfield {

ELoadState gLoadState = ELS_NotLoaded;
Kit::Image* gImages[9] = {};
bool gDisableStarfield = false;

namespace {

constexpr int kCell = 192;         // pixels
constexpr int64_t kOrigin = 65536; // keeps cell numbers positive for any camera a level can have

// Multiply-with-carry: t = 0x7C3448BE * x + c in 64 bits; x := low word, c := high word; returns x.
struct SCellGenerator {
    uint32_t x;
    uint32_t c;
    uint32_t Next()
    {
        const uint64_t t = 0x7C3448BEull * x + c;
        x = static_cast<uint32_t>(t);
        c = static_cast<uint32_t>(t >> 32);
        return x;
    }
};

bool LoadImages()
{
    for (int i = 0; i < 9; ++i) {
        gImages[i] = GetCachedImage("star" + std::to_string(i) + ".tga");
        if (!gImages[i]) {
            LogWarn("Failed to load stars\n");
            return false;
        }
    }
    return true;
}

// One layer of parallax factor k (the fraction of the camera's motion it follows) and image base.
void DrawLayer(Kit::Graphics& graphics, const Vector2& centre, float k, int imageBase)
{
    graphics.mColorizeImages = false;
    const int64_t ox = LuaNumberToInt((centre.x - 400.0f) * k, 0) + kOrigin;
    const int64_t oy = LuaNumberToInt((300.0f - centre.y) * k, 0) + kOrigin;
    // The condition's text is what the report shows, exactly as written.
    // clang-format off
    CHECK(ox >=0 && oy >= 0);
    // clang-format on
    const int64_t cx = ox / kCell;
    const int64_t rx = ox % kCell;
    const int64_t cy = oy / kCell;
    const int64_t ry = oy % kCell;
    const int64_t rows = (ry + 791) / kCell;
    const int64_t columns = (rx + 991) / kCell;
    const int stars = std::max(1, static_cast<int>((1.0f - k) * 5.0f));
    const uint32_t c0 = static_cast<uint32_t>(k * 1000.0f);
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t j = 0; j < columns; ++j) {
            SCellGenerator generator;
            generator.x = static_cast<uint32_t>(((i + cy) % 10) * 3 + (cx + j) * 19);
            generator.c = c0;
            for (int n = 0; n < stars; ++n) {
                const uint32_t s1 = generator.Next();
                const uint32_t s2 = generator.Next();
                const uint32_t s3 = generator.Next();
                const int64_t x = j * kCell + s2 % kCell - rx;
                const int64_t y = i * kCell + s1 % kCell - ry;
                graphics.DrawImage(gImages[imageBase + s3 % 3], static_cast<int32_t>(x), static_cast<int32_t>(y));
            }
        }
    }
}

} // namespace

void Load()
{
    if (gDisableStarfield || gLoadState != ELS_NotLoaded)
        return;
    gLoadState = ELS_Failed;
    if (LoadImages())
        gLoadState = ELS_Loaded;
}

void Draw(const Vector2& viewCentre, Kit::Graphics* graphics)
{
    Load();
    if (gDisableStarfield || gLoadState != ELS_Loaded)
        return;
    DrawLayer(*graphics, viewCentre, 0.2f, 6);
    DrawLayer(*graphics, viewCentre, 0.25f, 3);
    DrawLayer(*graphics, viewCentre, 0.5f, 0);
}

} // namespace Starfield
