// The doors' pictures, drawn on the floating-point canvas in the game's neon look. Tinted parts are white:
// the game colours them with the door's colour.
#include "tools/datagen/door_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace DataGen {

namespace {

constexpr float kPi = 3.14159265f;
const SRgb kWhite{1.0f, 1.0f, 1.0f};
const SRgb kSteel{0.55f, 0.62f, 0.8f};

// A repeatable number in [0, 1) for a seed and an index.
float Noise(uint32_t seed, uint32_t index)
{
    uint32_t x = seed * 747796405u + index * 2891336453u + 12345u;
    x = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
    x = (x >> 22u) ^ x;
    return static_cast<float>(x & 0xFFFFFFu) / 16777216.0f;
}

// A post's top, seen from above: a hexagonal emitter cap. The tinted layer is the glowing rim and core; the
// plain layer the steel frame around it. Open, the cap splits into two halves apart.
void DrawPostTop(Canvas& c, bool tinted, bool open)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.3f;
    const float gap = open ? r * 0.35f : 0.0f;
    for (int half = 0; half < 2; ++half) {
        const float dx = half == 0 ? -gap : gap;
        std::vector<SPoint> hex;
        for (int i = 0; i <= 3; ++i) {
            const float a = kPi / 2 + kPi * static_cast<float>(i) / 3.0f + (half == 0 ? 0.0f : kPi);
            hex.push_back({centre.x + dx + std::cos(a) * r, centre.y + std::sin(a) * r});
        }
        if (tinted) {
            c.FillPolygon(hex, Times(kWhite, 0.35f), 0.6f);
            c.NeonPolyline(hex, true, kWhite, 1.6f, 3.0f, 0.7f);
        } else {
            c.NeonPolyline(hex, true, kSteel, 2.4f, 1.2f, 0.2f);
        }
    }
    if (tinted)
        c.AddSoftDisc(centre, r * (open ? 0.3f : 0.55f), kWhite, open ? 0.4f : 0.9f);
    else
        c.NeonPolyline(RegularPolygon(centre, r * 0.25f, 16), true, Times(kSteel, 0.8f), 1.0f, 1.0f, 0.1f);
}

// A post's base: the dark socket the arc runs from, and the white glow the game pulses over it.
void DrawPostBottom(Canvas& c, bool glow)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.34f;
    if (glow) {
        // Small enough to fade out before the picture's corners.
        c.AddSoftDisc(centre, r * 0.45f, kWhite, 0.8f);
        c.NeonPolyline(RegularPolygon(centre, r * 0.6f, 24), true, kWhite, 1.0f, 2.5f, 0.5f);
        return;
    }
    c.FillPolygon(RegularPolygon(centre, r, 8, kPi / 8), {0.05f, 0.06f, 0.12f}, 0.95f);
    c.NeonPolyline(RegularPolygon(centre, r, 8, kPi / 8), true, Times(kSteel, 0.7f), 1.6f, 1.5f, 0.2f);
    c.NeonPolyline(RegularPolygon(centre, r * 0.55f, 8, kPi / 8), true, Times(kSteel, 0.45f), 1.0f, 1.0f, 0.1f);
}

// The crackle at a post's foot: a few short forked sparks from the centre, new ones every frame.
void DrawLightning(Canvas& c, int frame, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float reach = std::min(c.Width(), c.Height()) * 0.45f;
    const int sparks = 2 + static_cast<int>(Noise(9, static_cast<uint32_t>(frame) * 31u) * 3.0f);
    for (int s = 0; s < sparks; ++s) {
        const uint32_t seed = static_cast<uint32_t>(frame * 17 + s);
        float a = 2 * kPi * Noise(3, seed);
        std::vector<SPoint> bolt{centre};
        SPoint at = centre;
        const int steps = 4;
        for (int k = 1; k <= steps; ++k) {
            a += (Noise(5, seed * 8u + static_cast<uint32_t>(k)) - 0.5f) * 1.4f;
            const float len = reach * (0.6f + 0.4f * Noise(7, seed)) / steps;
            at = {at.x + std::cos(a) * len, at.y + std::sin(a) * len};
            bolt.push_back(at);
        }
        c.NeonPolyline(bolt, false, color, 0.8f, 2.0f, 0.55f);
        c.NeonPolyline(bolt, false, kWhite, 0.35f, 0.6f, 0.2f);
    }
    c.AddSoftDisc(centre, reach * 0.2f, color, 0.5f);
}

// The space button's pad (radius 64 of the picture's 140): a ring with a lock sign while the door is closed,
// an open gate while it is open; the ring layer is white for the door's colour.
void DrawTrigger(Canvas& c, const std::string& style, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f * 64.0f / 70.0f;
    if (style == "ring") {
        c.NeonPolyline(RegularPolygon(centre, r * 0.92f, 64), true, kWhite, 2.6f, 4.0f, 0.7f);
        return;
    }
    c.FillPolygon(RegularPolygon(centre, r * 0.8f, 48), Times(color, 0.15f), 0.8f);
    c.NeonPolyline(RegularPolygon(centre, r * 0.8f, 48), true, color, 1.6f, 2.5f, 0.45f);
    const float s = r * 0.3f;
    if (style == "close") {
        // A padlock: the body and the closed shackle.
        const std::vector<SPoint> body{{centre.x - s, centre.y - s * 0.1f},
                                       {centre.x + s, centre.y - s * 0.1f},
                                       {centre.x + s, centre.y + s},
                                       {centre.x - s, centre.y + s}};
        c.FillPolygon(body, Times(color, 0.5f), 0.9f);
        c.NeonPolyline(body, true, color, 1.4f, 2.0f, 0.5f);
        std::vector<SPoint> shackle;
        for (int i = 0; i <= 12; ++i) {
            const float a = kPi + kPi * static_cast<float>(i) / 12.0f;
            shackle.push_back({centre.x + std::cos(a) * s * 0.65f, centre.y - s * 0.1f + std::sin(a) * s * 0.8f});
        }
        c.NeonPolyline(shackle, false, color, 1.6f, 2.0f, 0.5f);
    } else {
        // Two gate wings swung apart, with light between them.
        for (float side : {-1.0f, 1.0f}) {
            const std::vector<SPoint> wing{{centre.x + side * s * 0.4f, centre.y - s},
                                           {centre.x + side * s * 1.2f, centre.y - s * 0.7f},
                                           {centre.x + side * s * 1.2f, centre.y + s * 0.7f},
                                           {centre.x + side * s * 0.4f, centre.y + s}};
            c.FillPolygon(wing, Times(color, 0.4f), 0.8f);
            c.NeonPolyline(wing, true, color, 1.4f, 2.0f, 0.5f);
        }
        c.AddSoftDisc(centre, s * 0.5f, kWhite, 0.8f);
    }
}

// A key: a glowing key card with a bit and a ring, turning its shine with the frame; the multi-coloured key
// shows bands of red, green and blue.
void DrawKey(Canvas& c, bool multi, float t, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f;
    const float pulse = 0.5f + 0.5f * std::sin(2 * kPi * t);
    c.AddSoftDisc(centre, r * 0.45f, multi ? kWhite : color, 0.18f + 0.12f * pulse);
    // The bow: a ring on the left; the blade with two teeth to the right.
    const SPoint bow{centre.x - r * 0.32f, centre.y};
    const std::vector<SPoint> blade{{centre.x - r * 0.12f, centre.y - r * 0.08f},
                                    {centre.x + r * 0.55f, centre.y - r * 0.08f},
                                    {centre.x + r * 0.55f, centre.y + r * 0.26f},
                                    {centre.x + r * 0.43f, centre.y + r * 0.26f},
                                    {centre.x + r * 0.43f, centre.y + r * 0.08f},
                                    {centre.x + r * 0.3f, centre.y + r * 0.08f},
                                    {centre.x + r * 0.3f, centre.y + r * 0.2f},
                                    {centre.x + r * 0.18f, centre.y + r * 0.2f},
                                    {centre.x + r * 0.18f, centre.y + r * 0.08f},
                                    {centre.x - r * 0.12f, centre.y + r * 0.08f}};
    if (multi) {
        const SRgb bands[3] = {{1.0f, 0.3f, 0.3f}, {0.3f, 1.0f, 0.4f}, {0.35f, 0.55f, 1.0f}};
        for (int k = 0; k < 3; ++k) {
            const float turn = 2 * kPi * (static_cast<float>(k) / 3.0f + t);
            c.NeonPolyline(RegularPolygon(bow, r * (0.2f - 0.035f * static_cast<float>(k)), 24, turn), true, bands[k], 1.3f,
                           1.8f, 0.45f);
        }
        c.FillPolygon(blade, Times(kWhite, 0.4f), 0.8f);
        c.NeonPolyline(blade, true, kWhite, 1.2f, 2.2f, 0.6f);
    } else {
        c.FillPolygon(RegularPolygon(bow, r * 0.2f, 24), Times(color, 0.3f), 0.8f);
        c.NeonPolyline(RegularPolygon(bow, r * 0.2f, 24), true, color, 1.5f, 2.2f, 0.6f);
        c.FillPolygon(blade, Times(color, 0.35f), 0.85f);
        c.NeonPolyline(blade, true, color, 1.2f, 2.2f, 0.6f);
    }
    c.AddSoftDisc(bow, r * 0.08f, kWhite, 0.5f + 0.4f * pulse);
    // A glint sliding along the blade.
    const float gx = centre.x - r * 0.1f + r * 0.6f * t;
    c.AddSoftDisc({gx, centre.y}, r * 0.06f, kWhite, 0.6f);
}

}  // namespace

bool IsDoorSpriteKind(const std::string& kind)
{
    return kind == "door_post" || kind == "lightning" || kind == "door_trigger" || kind == "door_key";
}

bool DrawDoorFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color)
{
    const float t = static_cast<float>(frame) / static_cast<float>(std::max(frames, 1));
    if (kind == "door_post") {
        if (style == "top_col" || style == "top_open_col" || style == "top" || style == "top_open") {
            DrawPostTop(c, style.find("col") != std::string::npos, style.find("open") != std::string::npos);
            return true;
        }
        if (style == "bottom_glow" || style == "bottom_dark") {
            DrawPostBottom(c, style == "bottom_glow");
            return true;
        }
        return false;
    }
    if (kind == "lightning") {
        DrawLightning(c, frame, color);
        return true;
    }
    if (kind == "door_trigger") {
        if (style != "open" && style != "close" && style != "ring")
            return false;
        DrawTrigger(c, style, color);
        return true;
    }
    if (kind == "door_key") {
        if (style != "plain" && style != "multi")
            return false;
        DrawKey(c, style == "multi", t, color);
        return true;
    }
    return false;
}

}  // namespace DataGen
