// The HUD's small pictures in the game's neon look: minimap markers, the target arrow's pointer, the
// replay's interlace lines and its mouse pictures.
#include "tools/datagen/hud_sprites.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace DataGen {

namespace {

constexpr float kPi = 3.14159265f;

std::vector<SPoint> Polygon(SPoint centre, float radius, int corners, float turn)
{
    std::vector<SPoint> out;
    for (int i = 0; i < corners; ++i) {
        const float a = turn + 2 * kPi * static_cast<float>(i) / static_cast<float>(corners);
        out.push_back({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
    }
    return out;
}

// Minimap markers are a few pixels wide: solid shapes with a faint glow, so they read over the thumbnail.
bool DrawMapMarker(Canvas& c, const std::string& style, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f;
    if (style == "star") {
        c.AddSoftDisc(centre, r * 0.9f, color, 0.5f);
        c.FillPolygon(Polygon(centre, r * 0.75f, 4, 0), color, 1.0f);
        c.AddSoftDisc(centre, r * 0.3f, {1, 1, 1}, 0.8f);
    } else if (style == "star_dark") {
        // Unlit: a hollow diamond, plain enough to tell from a lit star, bright enough to find.
        c.FillPolygon(Polygon(centre, r * 0.75f, 4, 0), Times(color, 0.35f), 0.9f);
        c.NeonPolyline(Polygon(centre, r * 0.75f, 4, 0), true, color, 1.2f, 0.6f, 0.3f);
    } else if (style == "blink") {
        // White: the minimap sets its alpha as it blinks.
        c.NeonPolyline(Polygon(centre, r * 0.6f, 24, 0), true, {1, 1, 1}, 1.2f, 1.2f, 0.45f);
        c.AddSoftDisc(centre, r * 0.45f, {1, 1, 1}, 0.35f);
    } else if (style == "dock") {
        const float h = r * 0.75f;
        const std::vector<SPoint> square = {{centre.x - h, centre.y - h}, {centre.x + h, centre.y - h},
                                            {centre.x + h, centre.y + h}, {centre.x - h, centre.y + h}};
        c.FillPolygon(square, Times(color, 0.2f), 0.7f);
        c.NeonPolyline(square, true, color, 1.2f, 1.0f, 0.4f);
    } else if (style == "part") {
        c.FillPolygon(Polygon(centre, r * 0.7f, 4, 0), color, 1.0f);
        c.AddSoftDisc(centre, r * 0.3f, {1, 1, 1}, 0.5f);
    } else if (style == "enemy") {
        const float h = r * 0.6f;
        c.AddSoftDisc(centre, r * 0.8f, color, 0.35f);
        c.NeonPolyline({{centre.x - h, centre.y - h}, {centre.x + h, centre.y + h}}, false, color, 1.4f, 0.8f, 0.3f);
        c.NeonPolyline({{centre.x + h, centre.y - h}, {centre.x - h, centre.y + h}}, false, color, 1.4f, 0.8f, 0.3f);
    } else if (style == "pointer") {
        // The target arrow's pointer: a small ring with a bright core, centred in the picture.
        c.NeonPolyline(Polygon(centre, r * 0.38f, 20, 0), true, color, 1.1f, 1.2f, 0.45f);
        c.AddSoftDisc(centre, r * 0.16f, {1, 1, 1}, 0.9f);
    } else {
        return false;
    }
    // A clear frame: the glow must not reach the edges, or the marker would show as a square.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (x == 0 || y == 0 || x == c.Width() - 1 || y == c.Height() - 1)
                c.At(x, y) = {};
    return true;
}

// A computer mouse seen from above, the left button lit by the state: pressed, held (brighter, with a
// glow) or released (outline only).
bool DrawMouse(Canvas& c, const std::string& style, SRgb color)
{
    if (style != "down" && style != "hold" && style != "up")
        return false;
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const float m = 2.0f;
    std::vector<SPoint> body;
    for (int i = 0; i <= 16; ++i) {
        // A rounded top and a rounded bottom joined by straight sides.
        const float a = kPi + kPi * static_cast<float>(i) / 16.0f;
        body.push_back({w * 0.5f + std::cos(a) * (w * 0.5f - m), w * 0.5f + std::sin(a) * (w * 0.5f - m)});
    }
    for (int i = 0; i <= 16; ++i) {
        const float a = kPi * static_cast<float>(i) / 16.0f;
        body.push_back({w * 0.5f + std::cos(a) * (w * 0.5f - m), h - w * 0.5f + std::sin(a) * (w * 0.5f - m)});
    }
    c.FillPolygon(body, Times(color, 0.12f), 0.7f);
    const float split = w * 0.5f + 2.0f;
    const std::vector<SPoint> left = {{m + 1, split}, {m + 1, w * 0.5f}, {w * 0.5f - 1, m + 1}, {w * 0.5f - 1, split}};
    if (style != "up")
        c.FillPolygon(left, style == "hold" ? SRgb{1, 1, 1} : color, style == "hold" ? 1.0f : 0.85f);
    if (style == "hold")
        c.AddSoftDisc({w * 0.3f, split * 0.6f}, w * 0.35f, color, 0.5f);
    c.NeonPolyline(body, true, color, 1.2f, 1.2f, 0.35f);
    c.NeonPolyline({{m, split}, {w - m, split}}, false, color, 1.0f, 1.0f, 0.2f);
    c.NeonPolyline({{w * 0.5f, m}, {w * 0.5f, split}}, false, color, 1.0f, 1.0f, 0.2f);
    return true;
}

}  // namespace

bool IsHudSpriteKind(const std::string& kind)
{
    return kind == "map_marker" || kind == "interlace" || kind == "mouse";
}

bool DrawHudSprite(Canvas& c, const std::string& kind, const std::string& style, SRgb color)
{
    if (kind == "map_marker")
        return DrawMapMarker(c, style, color);
    if (kind == "mouse")
        return DrawMouse(c, style, color);
    // Interlace: the replay's look of an old screen, every second row darkened (the board tiles it).
    for (int y = 1; y < c.Height(); y += 2)
        for (int x = 0; x < c.Width(); ++x)
            c.At(x, y) = {color.r * 0.4f, color.g * 0.4f, color.b * 0.4f, 0.4f};
    return true;
}

}  // namespace DataGen
