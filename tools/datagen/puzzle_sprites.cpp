// The puzzle, hint and question pictures, drawn on the floating-point canvas in the game's neon look.
#include "tools/datagen/puzzle_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace DataGen {

namespace {

constexpr float kPi = 3.14159265f;

// The emblem's three colours, one per third of the circle, so every piece is told apart at a glance.
const SRgb kWedgeColors[] = {{0.25f, 0.85f, 1.0f}, {1.0f, 0.4f, 0.85f}, {1.0f, 0.8f, 0.3f}};

// Screen angle (radians clockwise from +x) where wedge k of n starts: the first begins straight up.
float WedgeStart(int k, int n)
{
    return -kPi / 2 + 2 * kPi * static_cast<float>(k) / static_cast<float>(n);
}

// The whole emblem: a disc of coloured wedges with a glowing eight-pointed star and rings across them.
void DrawEmblem(Canvas& c, int wedges)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.47f;
    for (int k = 0; k < wedges; ++k) {
        std::vector<SPoint> wedge{centre};
        const float a0 = WedgeStart(k, wedges), a1 = WedgeStart(k + 1, wedges);
        for (int s = 0; s <= 24; ++s) {
            const float a = a0 + (a1 - a0) * static_cast<float>(s) / 24.0f;
            wedge.push_back({centre.x + std::cos(a) * r, centre.y + std::sin(a) * r});
        }
        const SRgb color = kWedgeColors[k % 3];
        c.FillPolygon(wedge, Times(color, 0.35f), 0.85f);
        const float mid = (a0 + a1) * 0.5f;
        c.AddSoftDisc({centre.x + std::cos(mid) * r * 0.55f, centre.y + std::sin(mid) * r * 0.55f}, r * 0.35f, color,
                      0.35f);
    }
    std::vector<SPoint> star;
    for (int i = 0; i < 16; ++i) {
        const float a = -kPi / 2 + kPi * static_cast<float>(i) / 8.0f;
        const float radius = (i % 2 ? 0.3f : 0.82f) * r;
        star.push_back({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
    }
    c.NeonPolyline(star, true, {1, 1, 1}, 2.0f, 3.0f, 0.55f);
    c.NeonPolyline(RegularPolygon(centre, r * 0.2f, 32), true, {1.0f, 0.95f, 0.8f}, 1.6f, 2.5f, 0.6f);
    c.NeonPolyline(RegularPolygon(centre, r * 0.97f, 96), true, {0.8f, 0.95f, 1.0f}, 1.8f, 2.5f, 0.5f);
    c.AddSoftDisc(centre, r * 0.12f, {1, 1, 1}, 0.8f);
}

// Clears everything outside wedge k of n (and a hair inside its edges, so the docked pieces show their seams).
void KeepWedge(Canvas& c, int k, int n)
{
    const float cx = c.Width() * 0.5f, cy = c.Height() * 0.5f;
    const float a0 = WedgeStart(k, n);
    const float span = 2 * kPi / static_cast<float>(n);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            float a = std::atan2(dy, dx) - a0;
            while (a < 0)
                a += 2 * kPi;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float inside = std::min(a, span - a) * d; // pixels from the nearer edge
            if (a >= span || inside < 1.0f)
                c.At(x, y) = {};
        }
}

// The empty frame: a dark disc with the sockets' seams and a cool rim.
void DrawPicture(Canvas& c, int wedges, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.47f;
    c.FillPolygon(RegularPolygon(centre, r, 96), Times(color, 0.08f), 0.75f);
    for (int k = 0; k < wedges; ++k) {
        const float a = WedgeStart(k, wedges);
        c.NeonPolyline({centre, {centre.x + std::cos(a) * r, centre.y + std::sin(a) * r}}, false, Times(color, 0.5f),
                       1.0f, 2.0f, 0.25f);
    }
    c.NeonPolyline(RegularPolygon(centre, r, 96), true, color, 2.4f, 5.0f, 0.7f);
    c.NeonPolyline(RegularPolygon(centre, r * 0.2f, 32), true, Times(color, 0.4f), 1.0f, 1.5f, 0.2f);
}

// A soft white halo that brightens the finished picture from its rim inwards.
void DrawGlow(Canvas& c)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f;
    c.AddSoftDisc(centre, r * 0.5f, {1, 1, 1}, 0.45f);
    c.NeonPolyline(RegularPolygon(centre, r * 0.75f, 96), true, {1, 1, 1}, 3.0f, 10.0f, 0.8f);
}

// A waymark pointing at `angle` (radians clockwise on screen from +x): a chevron in a ring, white for the
// game to tint; the contour keeps only thin outlines.
void DrawWaymark(Canvas& c, bool full, float angle)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float half = std::min(c.Width(), c.Height()) * 0.5f;
    const float ca = std::cos(angle), sa = std::sin(angle);
    auto at = [&](float along, float across) {
        return SPoint{centre.x + (ca * along - sa * across) * half, centre.y + (sa * along + ca * across) * half};
    };
    const std::vector<SPoint> chevron = {at(-0.35f, -0.45f), at(0.3f, 0.0f), at(-0.35f, 0.45f), at(-0.1f, 0.0f)};
    const SRgb white{1, 1, 1};
    if (full) {
        c.AddSoftDisc(centre, half * 0.55f, white, 0.25f);
        c.FillPolygon(chevron, white, 0.75f);
        c.NeonPolyline(chevron, true, white, 1.6f, 2.5f, 0.6f);
        c.NeonPolyline(RegularPolygon(centre, half * 0.78f, 40), true, white, 1.4f, 2.5f, 0.45f);
    } else {
        c.NeonPolyline(chevron, true, white, 1.0f, 1.5f, 0.3f);
        c.NeonPolyline(RegularPolygon(centre, half * 0.78f, 40), true, white, 0.8f, 1.2f, 0.2f);
    }
}

// The question sign: a glowing "?" in a ring that breathes over the frames.
void DrawQuestion(Canvas& c, float pulse, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f;
    c.AddSoftDisc(centre, r * (0.5f + 0.08f * pulse), color, 0.25f + 0.15f * pulse);
    c.NeonPolyline(RegularPolygon(centre, r * 0.8f, 40), true, color, 1.6f, 2.5f + pulse, 0.45f + 0.2f * pulse);
    std::vector<SPoint> hook;
    for (int i = 0; i <= 16; ++i) {
        const float a = kPi + kPi * 1.25f * static_cast<float>(i) / 16.0f; // from the left round over the top
        hook.push_back({centre.x + std::cos(a) * r * 0.26f, centre.y - r * 0.2f + std::sin(a) * r * 0.26f});
    }
    hook.push_back({centre.x, centre.y + r * 0.12f});
    hook.push_back({centre.x, centre.y + r * 0.22f});
    const SRgb bright{1.0f, 0.97f, 0.85f};
    c.NeonPolyline(hook, false, bright, r * 0.09f, 2.5f, 0.6f);
    c.AddSoftDisc({centre.x, centre.y + r * 0.42f}, r * 0.07f, bright, 1.0f);
    c.FillPolygon(RegularPolygon({centre.x, centre.y + r * 0.42f}, r * 0.06f, 16), bright, 1.0f);
}

} // namespace

bool IsPuzzleSpriteKind(const std::string& kind)
{
    return kind == "puzzle_part" || kind == "puzzle_picture" || kind == "puzzle_glow" || kind == "waymark" ||
           kind == "question_sign";
}

bool DrawPuzzleFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color)
{
    const float f = static_cast<float>(frame), n = static_cast<float>(std::max(frames, 1));
    if (kind == "puzzle_part") {
        DrawEmblem(c, frames);
        KeepWedge(c, frame, frames);
        return true;
    }
    if (kind == "puzzle_picture") {
        // Style holds the number of pieces the frame shows sockets for.
        DrawPicture(c, std::max(1, std::atoi(style.c_str())), color);
        return true;
    }
    if (kind == "puzzle_glow") {
        DrawGlow(c);
        return true;
    }
    if (kind == "waymark") {
        if (style != "full" && style != "contour")
            return false;
        DrawWaymark(c, style == "full", kPi / 2 + 2 * kPi * f / n);
        return true;
    }
    DrawQuestion(c, 0.5f - 0.5f * std::cos(2 * kPi * f / n), color);
    return true;
}

}  // namespace DataGen
