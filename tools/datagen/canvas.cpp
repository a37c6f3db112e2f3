// The sprite generator's floating-point canvas: supersampled coverage, neon strokes and glows.
#include "tools/datagen/canvas.h"

#include <algorithm>
#include <cmath>

namespace DataGen {

namespace {

// Samples per axis sit at (s + 0.5) / 4, that is 0.125, 0.375, 0.625 and 0.875 into the pixel, so
// coverage comes in steps of 1/16.
constexpr int kSamples = 4;  // per axis: 16 samples a pixel for edges

// Even-odd crossing test: a ray from (x, y) towards +x flips the result once for each edge it
// crosses. Callers pass at least three points; FillPolygon returns earlier otherwise.
bool InsidePolygon(const std::vector<SPoint>& poly, float x, float y)
{
    bool inside = false;
    // j trails i and starts at the last corner, so the closing edge from the last corner back to
    // the first is tested too.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const SPoint& a = poly[i];
        const SPoint& b = poly[j];
        // The straddle test comes first, so b.y - a.y is never zero when it is divided by.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

struct SBox {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};

// Pixel box around the points widened by margin and clamped to the canvas. Example: maxX 10.2 with
// margin 1 gives ceil(11.2) + 1 = 13, so column 12 is still visited. With no points the box comes
// out empty.
SBox Bounds(const std::vector<SPoint>& points, float margin, int width, int height)
{
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const SPoint& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    SBox box;
    box.x0 = std::clamp(static_cast<int>(std::floor(minX - margin)), 0, width);
    box.y0 = std::clamp(static_cast<int>(std::floor(minY - margin)), 0, height);
    box.x1 = std::clamp(static_cast<int>(std::ceil(maxX + margin)) + 1, 0, width);
    box.y1 = std::clamp(static_cast<int>(std::ceil(maxY + margin)) + 1, 0, height);
    return box;
}

// Premultiplied "over": what is there keeps 1 - alpha and the colour adds alpha. Example: alpha
// 0.25 on a clear pixel leaves a = 0.25; on an opaque one a stays 1.
void Over(Canvas::SPixel& px, SRgb color, float alpha)
{
    const float keep = 1.0f - alpha;
    px.r = px.r * keep + color.r * alpha;
    px.g = px.g * keep + color.g * alpha;
    px.b = px.b * keep + color.b * alpha;
    px.a = px.a * keep + alpha;
}

// Additive light: nothing below is dimmed, so channels and alpha may pass 1 until ToImage brings
// them back.
void Add(Canvas::SPixel& px, SRgb color, float amount)
{
    px.r += color.r * amount;
    px.g += color.g * amount;
    px.b += color.b * amount;
    px.a += amount;
}

}  // namespace

// Projects p onto the line and clamps t to 0..1, so beyond either end the distance is to that
// endpoint. A zero-length segment gives t = 0, the distance to a.
float SegmentDistance(SPoint p, SPoint a, SPoint b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height)
{
}

void Canvas::Fill(SRgb color, float alpha)
{
    for (SPixel& px : mPixels)
        Over(px, color, alpha);
}

void Canvas::FillPolygon(const std::vector<SPoint>& points, SRgb color, float alpha)
{
    if (points.size() < 3)
        return;
    // A margin of one pixel reaches partly covered pixels just outside the corners' box.
    const SBox box = Bounds(points, 1.0f, mWidth, mHeight);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits += InsidePolygon(points, x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
            // Coverage scales the opacity. Example: 8 of 16 hits at alpha 0.9 paints at 0.45.
            if (hits)
                Over(At(x, y), color, alpha * hits / (kSamples * kSamples));
        }
}

void Canvas::NeonPolyline(const std::vector<SPoint>& points, bool closed, SRgb color, float width,
                          float glowRadius, float glowStrength)
{
    if (points.size() < 2)
        return;
    // For a closed line the extra segment runs from the last point back to the first through the
    // modulo below.
    const size_t segments = closed ? points.size() : points.size() - 1;
    const auto distance = [&](SPoint p) {
        float best = 1e9f;
        for (size_t i = 0; i < segments; ++i)
            best = std::min(best, SegmentDistance(p, points[i], points[(i + 1) % points.size()]));
        return best;
    };
    // The core is whiter than the glow: neon tubes burn near white in their middle.
    const SRgb core{0.55f + 0.45f * color.r, 0.55f + 0.45f * color.g, 0.55f + 0.45f * color.b};
    // The glow ends at four radii (where it is below 2 %), lowered so that it reaches exactly 0 there:
    // a sprite keeps clear pixels around its light.
    const float reach = glowRadius * 4.0f + width * 0.5f;
    // tail is exp(-4), about 0.018. glow = (exp(-edge/r) - tail) / (1 - tail) is 1 at the core's
    // edge and 0 at four radii. Example: at one radius it is (0.368 - 0.018) / 0.982, about 0.36.
    const float tail = std::exp(-4.0f);
    const SBox box = Bounds(points, reach, mWidth, mHeight);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            // The pixel centre's distance decides whether the pixel is touched at all and sets the
            // glow.
            const float centre = distance({x + 0.5f, y + 0.5f});
            if (centre > reach)
                continue;
            float cover = 0;
            // The 16-sample core test runs only within 1.5 pixels beyond the core's half width;
            // farther out the cover stays 0.
            if (centre < width * 0.5f + 1.5f) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        hits += distance({x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples}) <= width * 0.5f;
                cover = static_cast<float>(hits) / (kSamples * kSamples);
            }
            SPixel& px = At(x, y);
            if (glowRadius > 0) {
                const float edge = std::max(0.0f, centre - width * 0.5f);
                const float glow = std::max(0.0f, std::exp(-edge / glowRadius) - tail) / (1.0f - tail);
                // Glow goes in first, lessened by the core's cover. The core's Over then dims
                // everything beneath it, glow included.
                Add(px, color, glowStrength * glow * (1.0f - cover));
            }
            if (cover > 0)
                Over(px, core, cover);
        }
}

void Canvas::AddSoftDisc(SPoint centre, float radius, SRgb color, float strength)
{
    // Beyond three radii the light is below exp(-9), about 0.0001, so the box stops there.
    const SBox box = Bounds({centre}, radius * 3.0f, mWidth, mHeight);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            // dx and dy are measured in radii, so the full strength falls at the centre and
            // exp(-1) falls at one radius.
            const float dx = (x + 0.5f - centre.x) / radius, dy = (y + 0.5f - centre.y) / radius;
            Add(At(x, y), color, strength * std::exp(-(dx * dx + dy * dy)));
        }
}

std::unique_ptr<ImageLib::Image> Canvas::ToImage() const
{
    auto image = std::make_unique<ImageLib::Image>(mWidth, mHeight);
    uint32_t* out = image->GetBits();
    // Clamp, then round. Example: 0.5 gives lround(127.5) = 128.
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < mPixels.size(); ++i) {
        const SPixel& px = mPixels[i];
        // Added light may exceed full opacity; the colour keeps its hue when it is brought back to 1.
        const float a = std::min(1.0f, std::max({px.a, px.r, px.g, px.b}));
        // A clear pixel is written as 0, which also keeps the divisions by a below from dividing
        // by zero.
        if (a <= 0) {
            out[i] = 0;
            continue;
        }
        const float over = std::max({1.0f, px.r, px.g, px.b});
        out[i] = byte(a) << 24 | byte(px.r / over / a) << 16 | byte(px.g / over / a) << 8 | byte(px.b / over / a);
    }
    return image;
}

// Rows run top to bottom, so a growing angle turns clockwise on the picture.
SPoint OnCircle(SPoint centre, float angle, float radius)
{
    return {centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius};
}

// Corners lie 2π / corners apart, starting at turn; zero or fewer corners give an empty outline.
std::vector<SPoint> RegularPolygon(SPoint centre, float radius, int corners, float turn)
{
    constexpr float kPi = 3.14159265f;
    std::vector<SPoint> out;
    for (int i = 0; i < corners; ++i)
        out.push_back(OnCircle(centre, turn + 2 * kPi * static_cast<float>(i) / static_cast<float>(corners), radius));
    return out;
}

SRgb Times(SRgb c, float k)
{
    return {c.r * k, c.g * k, c.b * k};
}

// Mixes seed and index with products and shifts that wrap modulo 2^32. The low 24 bits over 2^24
// fall in [0, 1) and are exact in a float.
float Noise(uint32_t seed, uint32_t index)
{
    uint32_t x = seed * 747796405u + index * 2891336453u + 12345u;
    x = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
    x = (x >> 22u) ^ x;
    return static_cast<float>(x & 0xFFFFFFu) / 16777216.0f;
}

}  // namespace DataGen
