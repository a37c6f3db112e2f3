// A floating-point picture with premultiplied alpha on which the sprite generator draws neon shapes:
// supersampled fills and lines, additive glows, and the conversion to the game's 32-bit pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/imagelib/image_lib.h"

namespace DataGen {

struct SRgb {
    float r = 0, g = 0, b = 0;
};

struct SPoint {
    float x = 0, y = 0;
};

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // Paints colour over the whole picture with the given opacity (0..1).
    void Fill(SRgb color, float alpha);
    // Paints a closed polygon (even-odd rule) over the picture, 4x4 samples a pixel.
    void FillPolygon(const std::vector<SPoint>& points, SRgb color, float alpha);
    // A neon stroke along a polyline: a solid core of the given width (pixels, 4x4 samples a pixel) and a
    // glow that falls off as exp(-distance / glowRadius) to nothing at four radii, both added to what is
    // there (light adds up).
    void NeonPolyline(const std::vector<SPoint>& points, bool closed, SRgb color, float width, float glowRadius,
                      float glowStrength);
    // A soft round light: exp(-(d / radius)^2) added at the given strength.
    void AddSoftDisc(SPoint centre, float radius, SRgb color, float strength);
    // Straight, not premultiplied 0xAARRGGBB pixels; channels clamped to 0..255.
    std::unique_ptr<ImageLib::Image> ToImage() const;

    // Premultiplied channels, one float each, rows top to bottom.
    struct SPixel {
        float r = 0, g = 0, b = 0, a = 0;
    };
    SPixel& At(int x, int y) { return mPixels[static_cast<size_t>(y) * mWidth + x]; }
    const SPixel& At(int x, int y) const { return mPixels[static_cast<size_t>(y) * mWidth + x]; }

private:
    int mWidth;
    int mHeight;
    std::vector<SPixel> mPixels;
};

// Distance from p to the segment a-b (pixels).
float SegmentDistance(SPoint p, SPoint a, SPoint b);

// The point at `angle` (radians) on the circle of `radius` round the centre.
SPoint OnCircle(SPoint centre, float angle, float radius);
// The corners of a regular polygon on that circle, the first at `turn` radians.
std::vector<SPoint> RegularPolygon(SPoint centre, float radius, int corners, float turn = 0.0f);

// The colour with each channel times k.
SRgb Times(SRgb c, float k);
// A repeatable number in [0, 1) for a seed and an index.
float Noise(uint32_t seed, uint32_t index);

}  // namespace DataGen
