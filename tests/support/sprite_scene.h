// A sprite scene like a game frame: a background fill, soft-edged sprites blended over it, additive
// glows, an opaque tiled band, stretched and rotated sprites and a few lines. The tests draw it in 2D and
// in 3D and compare; the benchmarks time it on both paths.
#pragma once

#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/matrix3.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace KitTest {

class SpriteScene {
public:
    static constexpr int kBalls = 48;
    static constexpr int kGlows = 16;

    // The images are display images of the application's display, as loaded images are.
    SpriteScene()
    {
        mBall = MakeImage(40, 40, [](int x, int y) {
            // A shaded disc with a one-pixel soft rim: alpha from the distance to the edge.
            const double dx = x + 0.5 - 20, dy = y + 0.5 - 20;
            const double d = std::sqrt(dx * dx + dy * dy);
            const int a = static_cast<int>(std::clamp((19.5 - d) * 255.0, 0.0, 255.0));
            const int shade = static_cast<int>(std::clamp(255.0 - d * 6.0, 0.0, 255.0));
            return Argb(a, shade, shade / 2 + 60, 255 - shade / 3);
        });
        mGlow = MakeImage(64, 64, [](int x, int y) {
            const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
            const double falloff = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 32.0);
            return Argb(static_cast<int>(falloff * falloff * 255.0), 255, 160, 60);
        });
        mTile = MakeImage(100, 40, [](int x, int y) {
            // Opaque: drawn by the surface blitter in 2D.
            return Argb(255, (x * 2) & 255, 96 + y, ((x + y) & 8) ? 200 : 40);
        });
    }

    // Frame number n moves every sprite a little, as a game's frame would.
    void Draw(Kit::Graphics& g, int frame) const
    {
        const int w = g.mDestImage->GetWidth();
        const int h = g.mDestImage->GetHeight();
        g.mDrawMode = Kit::DRAWMODE_NORMAL;
        g.mColor = Kit::Color(8, 10, 40, 255);
        g.FillRect(0, 0, w, h);
        for (int x = 0; x < w; x += 100)
            g.DrawImage(mTile.get(), x, h - 60);
        for (int i = 0; i < kBalls; ++i) {
            const int x = (i * 97 + frame * 3) % (w - 40);
            const int y = (i * 53 + frame * 2) % (h - 100);
            g.DrawImage(mBall.get(), x, y);
        }
        g.mDrawMode = Kit::DRAWMODE_ADDITIVE;
        for (int i = 0; i < kGlows; ++i)
            g.DrawImage(mGlow.get(), (i * 149 + frame * 5) % (w - 64), (i * 71) % (h - 120));
        g.mDrawMode = Kit::DRAWMODE_NORMAL;
        g.DrawImage(mBall.get(), Kit::Rect(w / 2 - 60, 40, 120, 120), Kit::Rect(0, 0, 40, 40));
        Kit::Matrix3 turn;
        turn.Translate(-20.0f, -20.0f);
        turn.Rotate(0.5f + static_cast<float>(frame) * 0.05f);
        g.DrawImageMatrix(mBall.get(), turn, static_cast<float>(w) - 120.0f, 120.0f);
        g.mColor = Kit::Color(120, 255, 120, 255);
        for (int i = 0; i < 6; ++i)
            g.DrawLine(20, 200 + i * 30, 220, 200 + i * 30);
        g.DrawLine(300, 400, 300, 500);
    }

    // A few sprites over what was drawn since Draw (text, in the tests).
    void DrawTopLayer(Kit::Graphics& g) const
    {
        g.mDrawMode = Kit::DRAWMODE_NORMAL;
        for (int i = 0; i < 6; ++i)
            g.DrawImage(mBall.get(), 90 + i * 25, 25);
    }

private:
    static uint32_t Argb(int a, int r, int g, int b)
    {
        return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r & 255) << 16 |
               static_cast<uint32_t>(g & 255) << 8 | static_cast<uint32_t>(b & 255);
    }
    template <typename Pixel>
    static std::unique_ptr<Kit::DDImage> MakeImage(int width, int height, Pixel pixel)
    {
        auto image = std::make_unique<Kit::DDImage>();
        image->Create(width, height);
        uint32_t* bits = image->GetBits();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bits[y * width + x] = pixel(x, y);
        image->BitsChanged();
        return image;
    }

    std::unique_ptr<Kit::DDImage> mBall;
    std::unique_ptr<Kit::DDImage> mGlow;
    std::unique_ptr<Kit::DDImage> mTile;
};

}  // namespace KitTest
