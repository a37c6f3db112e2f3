// Sprite generator: the neon pictures of the game (fallback look, pointer frames, deep-space background,
// studio logo, interface buttons and dialog controls, particle animations and images, stars, dialog boxes,
// decor of the depth bands), drawn on the floating-point canvas and written through the image writers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "space/foundation/lua_config.h"
#include "tools/datagen/canvas.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/hud_sprites.h"
#include "tools/datagen/object_sprites.h"

namespace DataGen {

namespace {

constexpr float kPi = 3.14159265f;

SRgb ReadColor(LuaConfig& cfg, const char* name, SRgb def)
{
    if (cfg.Open(name))
        def = {cfg.GetFloatAt(1, def.r), cfg.GetFloatAt(2, def.g), cfg.GetFloatAt(3, def.b)};
    cfg.Close();
    return def;
}

std::vector<SPoint> Transform(const std::vector<SPoint>& shape, SPoint centre, float angle, float scale)
{
    const float c = std::cos(angle), s = std::sin(angle);
    std::vector<SPoint> out;
    for (const SPoint& p : shape)
        out.push_back({centre.x + (p.x * c - p.y * s) * scale, centre.y + (p.x * s + p.y * c) * scale});
    return out;
}

// A small, fixed hash noise so that every run draws the same sky (no library generator involved).
uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}
float Noise01(uint32_t seed, int x, int y)
{
    return static_cast<float>(Hash(seed ^ Hash(static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u)) &
                              0xFFFFFF) /
           16777215.0f;
}
// Smooth value noise over a lattice of the given cell size, summed over octaves.
float FractalNoise(uint32_t seed, float x, float y, float cell, int octaves)
{
    float sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < octaves; ++o) {
        const float fx = x / cell, fy = y / cell;
        const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
        float tx = fx - ix, ty = fy - iy;
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        const uint32_t s = seed + static_cast<uint32_t>(o) * 1013u;
        const float a = Noise01(s, ix, iy), b = Noise01(s, ix + 1, iy), c = Noise01(s, ix, iy + 1),
                    d = Noise01(s, ix + 1, iy + 1);
        sum += amp * ((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty);
        weight += amp;
        amp *= 0.5f;
        cell *= 0.5f;
    }
    return sum / weight;
}

// The fallback look: a magenta warning frame crossed out, over black and magenta hazard stripes.
void DrawNoData(Canvas& c, SRgb color)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height()), m = 10;
    c.FillPolygon({{m, m}, {w - m, m}, {w - m, h - m}, {m, h - m}}, {0.05f, 0, 0.06f}, 0.9f);
    for (float x = -h; x < w; x += 12)
        c.FillPolygon({{x + m, h - m}, {x + 6 + m, h - m}, {x + 6 + h, m}, {x + h, m}}, color, 0.35f);
    // Repaint the margin clear: stripes stay inside the frame.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (x < m || y < m || x >= w - m || y >= h - m)
                c.At(x, y) = {};
    c.NeonPolyline({{m, m}, {w - m, m}, {w - m, h - m}, {m, h - m}}, true, color, 2.5f, 2.0f, 0.5f);
    c.NeonPolyline({{m + 8, m + 8}, {w - m - 8, h - m - 8}}, false, color, 3.0f, 2.0f, 0.5f);
    c.NeonPolyline({{w - m - 8, m + 8}, {m + 8, h - m - 8}}, false, color, 3.0f, 2.0f, 0.5f);
}

// The plain pointer: an arrow whose tip is at (tipX, tipY), pointing up and to the left.
void DrawPlainPointer(Canvas& c, SPoint tip, SRgb color)
{
    const std::vector<SPoint> arrow = {{0, 0}, {0, 17}, {4.5f, 13}, {7.5f, 20}, {10.5f, 18.5f}, {7.5f, 12}, {13, 12}};
    std::vector<SPoint> placed;
    for (const SPoint& p : arrow)
        placed.push_back({tip.x + p.x, tip.y + p.y});
    c.FillPolygon(placed, {color.r * 0.15f, color.g * 0.15f, color.b * 0.15f}, 0.75f);
    c.NeonPolyline(placed, true, color, 1.6f, 1.6f, 0.55f);
}

// The play pointer: a chevron centred in the frame, its point at the given angle (radians, clockwise on
// screen from the +x axis, as screen angles run with y pointing down).
void DrawDirectionPointer(Canvas& c, float angle, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const std::vector<SPoint> chevron = {{11, 0}, {-7, -8}, {-3, 0}, {-7, 8}};
    c.NeonPolyline(Transform(chevron, centre, angle, 1.0f), true, color, 1.8f, 1.8f, 0.55f);
    c.AddSoftDisc(centre, 1.8f, {1, 1, 1}, 0.9f);
}

void DrawBackground(Canvas& c, uint32_t seed, SRgb deep, SRgb nebulaA, SRgb nebulaB, int stars)
{
    const int w = c.Width(), h = c.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A vertical fade of deep blue, two nebula colours by smooth noise, and a fine grain.
            const float fade = 0.6f + 0.4f * static_cast<float>(y) / h;
            const float n1 = FractalNoise(seed, static_cast<float>(x), static_cast<float>(y), 260.0f, 4);
            const float n2 = FractalNoise(seed + 77, static_cast<float>(x), static_cast<float>(y), 180.0f, 4);
            const float a = std::pow(std::max(0.0f, n1 - 0.38f) * 1.6f, 1.5f) * 1.6f;
            const float b = std::pow(std::max(0.0f, n2 - 0.45f) * 1.8f, 1.6f) * 1.6f;
            const float grain = (Noise01(seed + 5, x, y) - 0.5f) * 0.012f;
            Canvas::SPixel& px = c.At(x, y);
            px.r = deep.r * fade + nebulaA.r * a * 0.35f + nebulaB.r * b * 0.3f + grain;
            px.g = deep.g * fade + nebulaA.g * a * 0.35f + nebulaB.g * b * 0.3f + grain;
            px.b = deep.b * fade + nebulaA.b * a * 0.35f + nebulaB.b * b * 0.3f + grain;
            px.a = 1;
        }
    for (int i = 0; i < stars; ++i) {
        const float x = Noise01(seed + 11, i, 0) * w, y = Noise01(seed + 12, i, 0) * h;
        const float size = Noise01(seed + 13, i, 0);
        const float tint = Noise01(seed + 14, i, 0);
        const SRgb color{0.75f + 0.25f * tint, 0.85f, 1.0f - 0.2f * tint};
        const float bright = size > 0.97f ? 1.0f : 0.25f + 0.5f * size;
        c.AddSoftDisc({x, y}, size > 0.97f ? 1.6f : 0.7f, color, bright);
        if (size > 0.97f)
            c.AddSoftDisc({x, y}, 6.0f, color, 0.08f);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.At(x, y).a = 1;  // the sky is opaque; its stars only add light
}

// The studio emblem: a neon hexagon holding a lightning stroke, with the studio's initial strokes beside it.
void DrawLogo(Canvas& c, SRgb color, SRgb accent)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.36f;
    std::vector<SPoint> hexagon;
    for (int i = 0; i < 6; ++i)
        hexagon.push_back({centre.x + r * std::cos(kPi / 3 * i + kPi / 6), centre.y + r * std::sin(kPi / 3 * i + kPi / 6)});
    c.NeonPolyline(hexagon, true, color, 4.0f, 6.0f, 0.55f);
    const std::vector<SPoint> bolt = {{0.15f, -0.75f}, {-0.3f, 0.05f}, {0.05f, 0.05f}, {-0.15f, 0.75f}, {0.35f, -0.15f}, {0.0f, -0.15f}};
    c.NeonPolyline(Transform(bolt, centre, 0, r * 0.8f), true, accent, 4.0f, 7.0f, 0.6f);
}

// An interface button: a rounded neon frame over a translucent panel; brightness by state. The frame keeps
// the margin m from the picture's edges (room for the glow) and has corners of radius r (pixels).
void DrawButton(Canvas& c, SRgb color, float fill, float glow, float m, float r)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    std::vector<SPoint> frame;
    const SPoint corners[4] = {{w - m - r, m + r}, {w - m - r, h - m - r}, {m + r, h - m - r}, {m + r, m + r}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= 6; ++i) {
            const float a = -kPi / 2 + kPi / 2 * k + kPi / 2 * i / 6;
            frame.push_back({corners[k].x + r * std::cos(a), corners[k].y + r * std::sin(a)});
        }
    c.FillPolygon(frame, {color.r * 0.18f, color.g * 0.18f, color.b * 0.25f + 0.05f}, fill);
    c.NeonPolyline(frame, true, color, 2.5f, 2.5f, glow);
}

// Clears the faintest tail of the glows (below 2 % opacity, invisible on any backdrop) so that a small sprite
// keeps clear pixels around its shape.
void TrimFaintGlow(Canvas& c)
{
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.At(x, y).a < 0.02f)
                c.At(x, y) = {};
}

// A slider track as three cels side by side (left cap, middle, right cap), so that the middle cel tiles: a
// dark groove with a neon rim, rounded at the caps. The width must be a multiple of 3.
void DrawSliderTrack(Canvas& c, SRgb color)
{
    const int cel = c.Width() / 3;
    const float h = static_cast<float>(c.Height()), top = 2.5f, bottom = h - 2.5f, r = (bottom - top) / 2;
    const float mid = (top + bottom) / 2;
    const SRgb groove{color.r * 0.12f, color.g * 0.12f, color.b * 0.18f + 0.04f};
    // Left cap: a half disc closed by the rim, open to the right edge of the cel.
    std::vector<SPoint> cap;
    for (int i = 0; i <= 8; ++i) {
        const float a = kPi / 2 + kPi * i / 8;
        cap.push_back({r + 2 + r * std::cos(a), mid - r * std::sin(a)});
    }
    std::vector<SPoint> leftFill = cap;
    leftFill.push_back({static_cast<float>(cel), bottom});
    leftFill.push_back({static_cast<float>(cel), top});
    c.FillPolygon(leftFill, groove, 0.85f);
    cap.insert(cap.begin(), {static_cast<float>(cel) + 1, top});
    cap.push_back({static_cast<float>(cel) + 1, bottom});
    c.NeonPolyline(cap, false, color, 1.2f, 1.2f, 0.4f);
    // Middle: the groove between two rim lines, the same at both edges of the cel.
    const float x0 = static_cast<float>(cel), x1 = static_cast<float>(2 * cel);
    c.FillPolygon({{x0, top}, {x1, top}, {x1, bottom}, {x0, bottom}}, groove, 0.85f);
    c.NeonPolyline({{x0 - 1, top}, {x1 + 1, top}}, false, color, 1.2f, 1.2f, 0.4f);
    c.NeonPolyline({{x0 - 1, bottom}, {x1 + 1, bottom}}, false, color, 1.2f, 1.2f, 0.4f);
    // Right cap: the left one mirrored into the third cel.
    const float w = static_cast<float>(c.Width());
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < cel; ++x)
            c.At(static_cast<int>(w) - 1 - x, y) = c.At(x, y);
    TrimFaintGlow(c);
}

// The dot of a slider's value bar: a small soft light.
void DrawDot(Canvas& c, SRgb color)
{
    c.AddSoftDisc({c.Width() * 0.5f, c.Height() * 0.5f}, c.Width() * 0.45f, color, 1.0f);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            c.At(x, y).a = std::min(1.0f, std::max({c.At(x, y).r, c.At(x, y).g, c.At(x, y).b}));
    // A round dot: the corners stay clear.
    const int w = c.Width() - 1, h = c.Height() - 1;
    c.At(0, 0) = c.At(w, 0) = c.At(0, h) = c.At(w, h) = {};
}

// One cell of a HUD bar: a glass fill of the colour with a bright rim, its corners cut so that stacked cells
// read as separate segments. Fill is the glass's opacity (0..1); Margin pixels all round stay clear.
void DrawHudBarCell(Canvas& c, SRgb color, float fill, float margin)
{
    const float m = margin, w = static_cast<float>(c.Width()) - m, h = static_cast<float>(c.Height()) - m;
    const float cut = std::min(w - m, h - m) * 0.3f;
    const std::vector<SPoint> cell = {{m + cut, m}, {w - cut, m}, {w, m + cut}, {w, h - cut},
                                      {w - cut, h}, {m + cut, h}, {m, h - cut}, {m, m + cut}};
    c.FillPolygon(cell, color, fill);
    const SRgb rim = {std::min(1.0f, color.r * 0.6f + 0.4f), std::min(1.0f, color.g * 0.6f + 0.4f),
                      std::min(1.0f, color.b * 0.6f + 0.4f)};
    // The rim: the top and bottom pixel rows of the cell lit a little more than the glass.
    for (int x = 0; x < c.Width(); ++x)
        for (int y : {static_cast<int>(m), c.Height() - 1 - static_cast<int>(m)}) {
            Canvas::SPixel& p = c.At(x, y);
            if (p.a <= 0)
                continue;
            p.r = std::min(p.a, p.r + rim.r * p.a * 0.35f);
            p.g = std::min(p.a, p.g + rim.g * p.a * 0.35f);
            p.b = std::min(p.a, p.b + rim.b * p.a * 0.35f);
        }
}

// A check box: a rounded neon square, with a tick when checked.
void DrawCheckbox(Canvas& c, SRgb color, bool checked)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height()), m = 4;
    const std::vector<SPoint> box = {{m, m}, {w - m, m}, {w - m, h - m}, {m, h - m}};
    c.FillPolygon(box, {color.r * 0.12f, color.g * 0.12f, color.b * 0.18f + 0.04f}, 0.8f);
    c.NeonPolyline(box, true, color, 1.5f, 1.5f, 0.45f);
    if (checked)
        c.NeonPolyline({{w * 0.3f, h * 0.52f}, {w * 0.45f, h * 0.68f}, {w * 0.72f, h * 0.32f}}, false, {1, 1, 1}, 2.0f,
                       2.0f, 0.6f);
    TrimFaintGlow(c);
}

// One small picture of the level list's medal column: frames 0-2 bronze, 3-5 gold, 6-8 silver (the three
// looks of a medal differ in the angle of its star, so neighbouring rows do not look stamped), 9 an empty
// ring for a level finished without a medal, 10 a padlock for a locked level.
void DrawSmallMedal(Canvas& c, int frame)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const SPoint centre{w * 0.5f, h * 0.5f};
    const float r = std::min(w, h) * 0.36f;
    auto ring = [&](float radius) {
        std::vector<SPoint> points;
        for (int i = 0; i < 24; ++i)
            points.push_back({centre.x + radius * std::cos(2 * kPi * i / 24), centre.y + radius * std::sin(2 * kPi * i / 24)});
        return points;
    };
    if (frame == 10) {
        const SRgb steel{0.6f, 0.7f, 0.85f};
        const std::vector<SPoint> body = {{w * 0.25f, h * 0.45f}, {w * 0.75f, h * 0.45f}, {w * 0.75f, h * 0.85f},
                                          {w * 0.25f, h * 0.85f}};
        c.FillPolygon(body, {0.12f, 0.14f, 0.2f}, 0.9f);
        c.NeonPolyline(body, true, steel, 1.4f, 1.2f, 0.35f);
        std::vector<SPoint> shackle;
        for (int i = 0; i <= 8; ++i)
            shackle.push_back({centre.x - w * 0.16f * std::cos(kPi * i / 8), h * 0.45f - h * 0.22f * std::sin(kPi * i / 8)});
        c.NeonPolyline(shackle, false, steel, 1.4f, 1.2f, 0.35f);
        TrimFaintGlow(c);
        return;
    }
    if (frame == 9) {
        c.NeonPolyline(ring(r), true, {0.35f, 0.45f, 0.6f}, 1.2f, 1.0f, 0.25f);
        TrimFaintGlow(c);
        return;
    }
    static const SRgb kMetals[3] = {{0.85f, 0.5f, 0.25f}, {1.0f, 0.82f, 0.25f}, {0.78f, 0.85f, 0.95f}};
    const SRgb metal = kMetals[std::clamp(frame / 3, 0, 2)];
    c.FillPolygon(ring(r), {metal.r * 0.45f, metal.g * 0.45f, metal.b * 0.45f}, 0.95f);
    c.NeonPolyline(ring(r), true, metal, 1.6f, 1.5f, 0.5f);
    std::vector<SPoint> star;
    const float turn = kPi / 15 * static_cast<float>(frame % 3);
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + turn + kPi / 5 * i;
        const float radius = (i % 2 == 0 ? 0.62f : 0.27f) * r;
        star.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    c.FillPolygon(star, metal, 1.0f);
    TrimFaintGlow(c);
}

// Geometry of the big medal in its frame: it hangs from the top edge on a ribbon. The shadow picture uses
// the same geometry, so that drawn at the same corner it falls below and right of the medal.
struct SMedalShape {
    SPoint Centre;
    float Radius;
};

SMedalShape MedalShape(const Canvas& c)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float r = std::min(w * 0.42f, h * 0.34f);
    return {{w * 0.5f, h - r - h * 0.06f}, r};
}

std::vector<SPoint> Circle(SPoint centre, float radius, int points)
{
    std::vector<SPoint> out;
    for (int i = 0; i < points; ++i)
        out.push_back({centre.x + radius * std::cos(2 * kPi * i / points), centre.y + radius * std::sin(2 * kPi * i / points)});
    return out;
}

// One frame of a won medal: a ribbon from the top edge, a metal disc with a raised rim and a five-point
// star, and a shine that sweeps across the disc once over the frames and rests for the last third.
void DrawMedal(Canvas& c, SRgb metal, int frame, int frames)
{
    const SMedalShape m = MedalShape(c);
    const float w = static_cast<float>(c.Width());
    const SRgb ribbon{0.15f, 0.35f, 0.95f}, ribbonEdge{0.45f, 0.75f, 1.0f};
    const float top = m.Centre.y - m.Radius * 0.8f;
    for (const float side : {-1.0f, 1.0f}) {
        const std::vector<SPoint> band = {{w * 0.5f + side * w * 0.36f, 0},
                                          {w * 0.5f + side * w * 0.08f, 0},
                                          {m.Centre.x - side * m.Radius * 0.18f, top},
                                          {m.Centre.x + side * m.Radius * 0.22f, top}};
        c.FillPolygon(band, ribbon, 0.95f);
        c.NeonPolyline(band, true, ribbonEdge, 1.0f, 1.0f, 0.2f);
    }
    const SRgb dark{metal.r * 0.5f, metal.g * 0.5f, metal.b * 0.5f};
    c.FillPolygon(Circle(m.Centre, m.Radius, 64), dark, 1.0f);
    c.FillPolygon(Circle(m.Centre, m.Radius * 0.82f, 64), {metal.r * 0.78f, metal.g * 0.78f, metal.b * 0.78f}, 1.0f);
    c.NeonPolyline(Circle(m.Centre, m.Radius, 64), true, metal, 2.2f, 2.0f, 0.45f);
    c.NeonPolyline(Circle(m.Centre, m.Radius * 0.82f, 64), true, metal, 1.2f, 1.0f, 0.25f);
    std::vector<SPoint> star;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + kPi / 5 * static_cast<float>(i);
        const float radius = (i % 2 == 0 ? 0.6f : 0.25f) * m.Radius;
        star.push_back({m.Centre.x + radius * std::cos(a), m.Centre.y + radius * std::sin(a)});
    }
    c.FillPolygon(star, metal, 1.0f);
    c.NeonPolyline(star, true, {1.0f, 1.0f, 1.0f}, 0.8f, 0.8f, 0.15f);
    // The shine: a light moving along the diagonal during the first two thirds of the loop.
    const float t = static_cast<float>(frame) / static_cast<float>(std::max(1, frames * 2 / 3));
    if (t <= 1.0f) {
        const float d = (t * 2.0f - 1.0f) * m.Radius * 0.8f;
        c.AddSoftDisc({m.Centre.x + d, m.Centre.y + d}, m.Radius * 0.35f, {1.0f, 1.0f, 0.95f}, 0.55f);
    }
    c.AddSoftDisc({m.Centre.x - m.Radius * 0.45f, m.Centre.y - m.Radius * 0.45f}, m.Radius * 0.12f,
                  {1.0f, 1.0f, 1.0f}, 0.35f);
    TrimFaintGlow(c);
}

// The medal's shadow: a soft dark disc a little below and right of where the medal's disc lies.
void DrawMedalShadow(Canvas& c)
{
    const SMedalShape m = MedalShape(c);
    const SPoint centre{m.Centre.x + m.Radius * 0.1f, m.Centre.y + m.Radius * 0.12f};
    for (int i = 0; i < 8; ++i)
        c.FillPolygon(Circle(centre, m.Radius * (1.12f - 0.04f * static_cast<float>(i)), 64), {0, 0, 0}, 0.09f);
}

// One frame of a particle animation at t (0 at the particle's birth, towards 1 at its end): white light
// with real alpha, so that the particle drawing tints it. Shapes: "spark" (a star of rays that shrinks),
// "glow" (a soft disc that widens and fades), "smoke" (a noisy puff that grows and thins), "dust" (a few
// specks that fade).
bool DrawParticleFrame(Canvas& c, const std::string& shape, float t, uint32_t seed)
{
    const SRgb white{1, 1, 1};
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float half = std::min(c.Width(), c.Height()) * 0.5f;
    if (shape == "spark") {
        const float ray = half * (0.85f - 0.45f * t);
        for (int i = 0; i < 4; ++i) {
            const float a = kPi / 4 * i;
            const SPoint d{std::cos(a) * ray * (i % 2 ? 0.55f : 1.0f), std::sin(a) * ray * (i % 2 ? 0.55f : 1.0f)};
            c.NeonPolyline({{centre.x - d.x, centre.y - d.y}, {centre.x + d.x, centre.y + d.y}}, false, white, 0.9f,
                           half * 0.12f, 0.5f * (1 - 0.5f * t));
        }
        c.AddSoftDisc(centre, half * 0.22f, white, 1.0f - 0.4f * t);
        return true;
    }
    if (shape == "glow") {
        c.AddSoftDisc(centre, half * (0.35f + 0.2f * t), white, 0.95f - 0.55f * t);
        return true;
    }
    if (shape == "smoke") {
        const float radius = half * (0.55f + 0.4f * t);
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                const float dx = (x + 0.5f - centre.x) / radius, dy = (y + 0.5f - centre.y) / radius;
                const float fall = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
                const float n = FractalNoise(seed, x + t * 9.0f, y - t * 5.0f, half * 0.5f, 3);
                const float a = std::clamp(fall * fall * (0.35f + 0.9f * n) * (0.85f - 0.45f * t), 0.0f, 1.0f);
                c.At(x, y) = {a, a, a, a};
            }
        return true;
    }
    if (shape == "dust") {
        for (uint32_t i = 0; i < 5; ++i) {
            const float px = (static_cast<float>(Hash(seed * 31u + i) & 0xFFFF) / 65535.0f - 0.5f) * half * 1.1f;
            const float py = (static_cast<float>(Hash(seed * 57u + i + 99u) & 0xFFFF) / 65535.0f - 0.5f) * half * 1.1f;
            const float spread = 1.0f + 0.6f * t;
            c.AddSoftDisc({centre.x + px * spread, centre.y + py * spread}, half * 0.14f, white, 0.9f - 0.6f * t);
        }
        return true;
    }
    return false;
}

// A star of the parallax field: a soft round glow, a near-white core inside a tinted halo (radii in pixels).
void DrawStar(Canvas& c, SRgb tint, float core, float halo, float strength)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    c.AddSoftDisc(centre, halo, tint, strength * 0.3f);
    c.AddSoftDisc(centre, core, {0.5f + 0.5f * tint.r, 0.5f + 0.5f * tint.g, 0.5f + 0.5f * tint.b}, strength);
}

// A generic particle image, white with soft alpha (the particle drawing tints it): "spark", "glow" and
// "smoke" as the first frame of the particle animations of those shapes, "ring" a soft circle outline.
// A flare: a hot white point in a soft cyan halo with a faint short glint across, all fading out well inside
// the picture; round, so that it reads the same whichever way the sparks stream, and cooler than the white
// stars of the star field behind it.
void DrawFlare(Canvas& c)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float half = std::min(c.Width(), c.Height()) * 0.5f;
    c.AddSoftDisc(centre, half * 0.42f, {0.35f, 0.8f, 1.0f}, 0.45f);
    c.AddSoftDisc(centre, half * 0.2f, {0.6f, 0.95f, 1.0f}, 0.7f);
    c.AddSoftDisc(centre, half * 0.08f, {1, 1, 1}, 1.0f);
    c.NeonPolyline({{centre.x - half * 0.3f, centre.y}, {centre.x + half * 0.3f, centre.y}}, false,
                   {0.7f, 0.95f, 1.0f}, 0.6f, half * 0.04f, 0.2f);
}

bool DrawParticle(Canvas& c, const std::string& shape, uint32_t seed)
{
    if (shape == "flare") {
        DrawFlare(c);
        return true;
    }
    if (shape != "ring")
        return DrawParticleFrame(c, shape, 0.0f, seed);
    const float w = static_cast<float>(c.Width());
    const SPoint centre{w * 0.5f, c.Height() * 0.5f};
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float dx = (x + 0.5f - centre.x) / (w * 0.5f), dy = (y + 0.5f - centre.y) / (w * 0.5f);
            const float d = std::sqrt(dx * dx + dy * dy);  // 1 at the picture's edge
            const float t = (d - 0.62f) / 0.13f;
            const float a = std::min(1.0f, 2.2f * std::exp(-t * t) * std::max(0.0f, 1.0f - d));
            c.At(x, y) = {a, a, a, a};
        }
    return true;
}

// A nine-part dialog box: every corner a third of the picture each way, edges and centre the same along
// their stretch so tiling shows no seam. A bright neon outline in `color` (light, so that a panel colour
// still tints it) around dark glass, so that white text reads on it whether it is tinted or drawn plain.
// With a title the top third holds a lighter title band over a separator line.
void DrawNineBox(Canvas& c, bool title, SRgb color)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float margin = 3, radius = 12, border = 2.0f, glow = 2.5f;
    const float third = std::floor(h / 3);
    const float band = third - 6;  // the title band's lower edge, inside the top third
    const float hx = w * 0.5f - margin - radius, hy = h * 0.5f - margin - radius;
    // Signed distance to the rounded rectangle (negative inside), in pixels.
    const auto distance = [&](float x, float y) {
        const float qx = std::abs(x - w * 0.5f) - hx, qy = std::abs(y - h * 0.5f) - hy;
        const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
    constexpr int kSub = 4;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            // Premultiplied sums over the subsamples.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const float px = x + (sx + 0.5f) / kSub, py = y + (sy + 0.5f) / kSub;
                    const float d = distance(px, py);
                    SRgb value{0, 0, 0};
                    float alpha = 0;
                    if (d < 0) {
                        const bool inBand = title && py < band;
                        const float shade = inBand ? 0.34f : 0.16f;
                        value = {0.02f + color.r * shade, 0.02f + color.g * shade, 0.06f + color.b * shade};
                        alpha = inBand ? 0.92f : 0.86f;
                        if (title && std::abs(py - band) < 0.75f) {
                            value = color;
                            alpha = 0.95f;
                        }
                    }
                    // The outline: a solid line just inside the edge and a glow falling off on both sides.
                    const SRgb light{0.5f + 0.5f * color.r, 0.5f + 0.5f * color.g, 0.5f + 0.5f * color.b};
                    const float line = std::abs(d + border * 0.5f);
                    if (line < border * 0.5f) {
                        value = light;
                        alpha = 1.0f;
                    } else if (d > -border) {
                        // Faded to nothing at the picture's edge, so the box stands on clear pixels.
                        const float fade = std::max(0.0f, 1.0f - d / margin);
                        const float halo = 0.6f * fade * std::exp(-(line - border * 0.5f) / glow);
                        if (halo > alpha) {
                            value = color;
                            alpha = halo;
                        }
                    }
                    r += value.r * alpha;
                    g += value.g * alpha;
                    b += value.b * alpha;
                    a += alpha;
                }
            constexpr float kSamples = kSub * kSub;
            c.At(x, y) = {r / kSamples, g / kSamples, b / kSamples, a / kSamples};
        }
}

// Decor of the depth bands. A depth strip ("rock", "ice") is one shape from near (frame 0: largest and
// brightest) to far (the last frame: smallest and dimmest); "light" blinks and "dust" twinkles in a loop.
void DrawDecor(Canvas& c, const std::string& style, int frame, int frames, uint32_t seed, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float radius = std::min(c.Width(), c.Height()) * 0.5f;
    const float far = frames > 1 ? static_cast<float>(frame) / static_cast<float>(frames - 1) : 0.0f;
    const float turn = static_cast<float>(frame) / static_cast<float>(frames);
    if (style == "rock" || style == "ice") {
        const float scale = 1.0f - 0.62f * far, bright = 1.0f - 0.72f * far;
        const SRgb lit{color.r * bright, color.g * bright, color.b * bright};
        std::vector<SPoint> shape;
        if (style == "rock") {
            // A lumpy asteroid: nine corners at radii set by the seed.
            for (int i = 0; i < 9; ++i) {
                const float r = 0.3f + 0.24f * Noise01(seed, i, 0);
                shape.push_back({std::cos(2 * kPi * i / 9) * r, std::sin(2 * kPi * i / 9) * r});
            }
        } else {
            // A long crystal shard with a bevelled tip at each end.
            shape = {{0.0f, -0.62f}, {0.2f, -0.3f}, {0.17f, 0.3f}, {0.0f, 0.6f}, {-0.18f, 0.32f}, {-0.21f, -0.28f}};
        }
        const std::vector<SPoint> placed = Transform(shape, centre, style == "ice" ? 0.45f : 0.0f, radius * 0.9f * scale);
        c.FillPolygon(placed, {lit.r * 0.22f, lit.g * 0.22f, lit.b * 0.3f}, 0.55f + 0.35f * bright);
        c.NeonPolyline(placed, true, lit, 1.2f + 0.8f * scale, 1.5f + 1.5f * scale, 0.35f * bright);
        if (style == "rock") {
            // Two craters, dimmer than the outline.
            for (int k = 0; k < 2; ++k) {
                std::vector<SPoint> crater;
                const SPoint at{(k ? 0.12f : -0.14f), (k ? 0.1f : -0.12f)};
                const float r = k ? 0.08f : 0.11f;
                for (int i = 0; i < 10; ++i)
                    crater.push_back({at.x + std::cos(2 * kPi * i / 10) * r, at.y + std::sin(2 * kPi * i / 10) * r});
                c.NeonPolyline(Transform(crater, centre, 0.0f, radius * 0.9f * scale), true,
                               {lit.r * 0.7f, lit.g * 0.7f, lit.b * 0.7f}, 0.8f * scale + 0.4f, 1.0f, 0.1f * bright);
            }
        }
        if (style == "ice")
            c.NeonPolyline(Transform({{0.0f, -0.62f}, {0.0f, 0.6f}}, centre, 0.45f, radius * 0.9f * scale), false, lit,
                           0.8f, 1.0f, 0.2f * bright);
        return;
    }
    if (style == "light") {
        // On for the first half of the cycle, easing in and out; a dim core stays when off.
        const float level = 0.15f + 0.85f * std::pow(std::max(0.0f, std::sin(2 * kPi * turn)), 0.6f);
        c.AddSoftDisc(centre, radius * 0.5f, color, 0.35f * level);
        c.AddSoftDisc(centre, radius * 0.16f, {1, 1, 1}, 0.5f + 0.5f * level);
        return;
    }
    // Dust: a few specks each twinkling on its own beat.
    for (int i = 0; i < 6; ++i) {
        const SPoint p{centre.x + (Noise01(seed, i, 1) - 0.5f) * radius * 1.4f,
                       centre.y + (Noise01(seed, i, 2) - 0.5f) * radius * 1.4f};
        const float level = 0.5f + 0.5f * std::cos(2 * kPi * (turn + Noise01(seed, i, 3)));
        c.AddSoftDisc(p, 1.2f + Noise01(seed, i, 4), color, 0.25f + 0.6f * level);
    }
}

bool Write(const std::string& path, const Canvas& c)
{
    return WriteImageIfChanged(path, *c.ToImage());
}

// Frames frame_00, frame_01, ... of one animation in the folder `path` (a frame folder of the manifest),
// each drawn on a fresh w x h canvas by draw(canvas, index); false once a frame fails.
template <class Draw>
bool WriteFrames(const std::string& path, const std::string& ext, int w, int h, int frames, Draw draw)
{
    for (int i = 0; i < frames; ++i) {
        Canvas c(w, h);
        if (!draw(c, i))
            return false;
        char file[32];
        std::snprintf(file, sizeof file, "/frame_%02d.%s", i, ext.c_str());
        if (!Write(path + file, c))
            return false;
    }
    return true;
}


bool MakeSprite(LuaConfig& cfg, const std::string& out)
{
    const std::string kind = cfg.GetString("Kind", "");
    const std::string name = cfg.GetString("Name", "");
    const int w = cfg.GetInt("Width", 64), h = cfg.GetInt("Height", 64);
    const SRgb color = ReadColor(cfg, "Color", {0.2f, 0.9f, 1.0f});
    const std::string ext = cfg.GetString("Format", "tga");
    if (name.empty() || w < 1 || h < 1 || w > 4096 || h > 4096) {
        std::fprintf(stderr, "datagen: sprite '%s': needs Name and a size of 1..4096\n", name.c_str());
        return false;
    }
    const std::string path = out + "/" + name;
    if (kind == "no_data") {
        Canvas c(w, h);
        DrawNoData(c, color);
        return Write(path + "." + ext, c);
    }
    if (kind == "cursor") {
        // Frames 0..Frames-2 point a full turn of directions (frame i at i / Frames of a turn); the
        // frame given as Plain is the plain pointer with its tip at (TipX, TipY).
        const int frames = cfg.GetInt("Frames", 15), plain = cfg.GetInt("Plain", 14);
        return WriteFrames(path, ext, w, h, frames, [&](Canvas& c, int i) {
            if (i == plain)
                DrawPlainPointer(c, {cfg.GetFloat("TipX", 4), cfg.GetFloat("TipY", 8)}, color);
            else
                DrawDirectionPointer(c, 2 * kPi * i / frames, color);
            return true;
        });
    }
    if (kind == "background") {
        Canvas c(w, h);
        DrawBackground(c, static_cast<uint32_t>(cfg.GetInt("Seed", 1)), ReadColor(cfg, "Deep", {0.01f, 0.015f, 0.06f}),
                       ReadColor(cfg, "NebulaA", {0.3f, 0.1f, 0.6f}), ReadColor(cfg, "NebulaB", {0.05f, 0.4f, 0.6f}),
                       cfg.GetInt("Stars", 600));
        return Write(path + "." + ext, c);
    }
    if (kind == "logo") {
        Canvas c(w, h);
        DrawLogo(c, color, ReadColor(cfg, "Accent", {1.0f, 0.3f, 0.8f}));
        return Write(path + "." + ext, c);
    }
    if (kind == "button") {
        Canvas c(w, h);
        DrawButton(c, color, cfg.GetFloat("Fill", 0.6f), cfg.GetFloat("Glow", 0.5f), cfg.GetFloat("Margin", 12),
                   cfg.GetFloat("Radius", 12));
        return Write(path + "." + ext, c);
    }
    if (kind == "slider_track") {
        if (w % 3 != 0) {
            std::fprintf(stderr, "datagen: sprite '%s': a slider track's width is three cels\n", name.c_str());
            return false;
        }
        Canvas c(w, h);
        DrawSliderTrack(c, color);
        return Write(path + "." + ext, c);
    }
    if (kind == "dot") {
        Canvas c(w, h);
        DrawDot(c, color);
        return Write(path + "." + ext, c);
    }
    if (kind == "checkbox") {
        Canvas c(w, h);
        DrawCheckbox(c, color, cfg.GetBool("Checked", false));
        return Write(path + "." + ext, c);
    }
    if (kind == "hud_bar") {
        Canvas c(w, h);
        DrawHudBarCell(c, color, std::clamp(cfg.GetFloat("Fill", 0.85f), 0.0f, 1.0f),
                       std::clamp(cfg.GetFloat("Margin", 0.0f), 0.0f, static_cast<float>(std::min(w, h)) / 4));
        return Write(path + "." + ext, c);
    }
    if (kind == "particle_anim") {
        // Frames frame_00 .. of one particle animation for the frame folder of the manifest.
        const int frames = cfg.GetInt("Frames", 8);
        const std::string shape = cfg.GetString("Shape", "glow");
        const auto seed = static_cast<uint32_t>(cfg.GetInt("Seed", 1));
        if (frames < 1 || frames > 64)
            return false;
        return WriteFrames(path, ext, w, h, frames, [&](Canvas& c, int i) {
            if (DrawParticleFrame(c, shape, static_cast<float>(i) / static_cast<float>(frames), seed))
                return true;
            std::fprintf(stderr, "datagen: sprite '%s': unknown Shape '%s'\n", name.c_str(), shape.c_str());
            return false;
        });
    }
    if (kind == "star") {
        Canvas c(w, h);
        DrawStar(c, color, cfg.GetFloat("Core", 1.5f), cfg.GetFloat("Halo", 4.0f), cfg.GetFloat("Strength", 1.0f));
        return Write(path + "." + ext, c);
    }
    if (kind == "particle") {
        Canvas c(w, h);
        if (!DrawParticle(c, cfg.GetString("Shape", ""), static_cast<uint32_t>(cfg.GetInt("Seed", 1)))) {
            std::fprintf(stderr, "datagen: sprite '%s': unknown particle Shape\n", name.c_str());
            return false;
        }
        return Write(path + "." + ext, c);
    }
    if (kind == "nine_box") {
        Canvas c(w, h);
        DrawNineBox(c, cfg.GetBool("Title", false), color);
        return Write(path + "." + ext, c);
    }
    if (kind == "medal_small") {
        return WriteFrames(path, ext, w, h, 11, [&](Canvas& c, int i) {
            DrawSmallMedal(c, i);
            return true;
        });
    }
    if (kind == "medal") {
        const int frames = cfg.GetInt("Frames", 12);
        if (frames < 1 || frames > 64)
            return false;
        return WriteFrames(path, ext, w, h, frames, [&](Canvas& c, int i) {
            DrawMedal(c, color, i, frames);
            return true;
        });
    }
    if (kind == "medal_shadow") {
        Canvas c(w, h);
        DrawMedalShadow(c);
        return Write(path + "." + ext, c);
    }
    if (kind == "decor") {
        const int frames = cfg.GetInt("Frames", 8);
        const std::string style = cfg.GetString("Style", "rock");
        const uint32_t seed = static_cast<uint32_t>(cfg.GetInt("Seed", 1));
        if (frames < 1 || frames > 64 || (style != "rock" && style != "ice" && style != "light" && style != "dust")) {
            std::fprintf(stderr, "datagen: sprite '%s': needs 1..64 Frames and a Style of rock, ice, light, dust\n",
                         name.c_str());
            return false;
        }
        return WriteFrames(path, ext, w, h, frames, [&](Canvas& c, int i) {
            DrawDecor(c, style, i, frames, seed, color);
            return true;
        });
    }
    if (IsHudSpriteKind(kind)) {
        Canvas c(w, h);
        if (!DrawHudSprite(c, kind, cfg.GetString("Style", ""), color)) {
            std::fprintf(stderr, "datagen: sprite '%s': unknown Style\n", name.c_str());
            return false;
        }
        return Write(path + "." + ext, c);
    }
    if (IsObjectSpriteKind(kind)) {
        // Frames frame_00 .. of a level object's animation, or one picture with Frames = 0.
        const int frames = cfg.GetInt("Frames", 8);
        const std::string style = cfg.GetString("Style", "");
        auto draw = [&](Canvas& c, int i) {
            if (DrawObjectFrame(c, kind, style, i, frames, color))
                return true;
            std::fprintf(stderr, "datagen: sprite '%s': unknown Style '%s'\n", name.c_str(), style.c_str());
            return false;
        };
        if (frames == 0) {
            Canvas c(w, h);
            return draw(c, 0) && Write(path + "." + ext, c);
        }
        if (frames < 1 || frames > 64)
            return false;
        return WriteFrames(path, ext, w, h, frames, draw);
    }
    std::fprintf(stderr, "datagen: sprite '%s': unknown Kind '%s'\n", name.c_str(), kind.c_str());
    return false;
}

}  // namespace

int GenerateSprites(const std::string& recipe, const std::string& out)
{
    return LoadRecipe(recipe) && ForEachRecipeEntry("Sprites", [&](LuaConfig& cfg) { return MakeSprite(cfg, out); }) ? 0
                                                                                                                   : 1;
}

}  // namespace DataGen
