// The level objects' pictures, drawn on the floating-point canvas in the game's neon look.
#include "tools/datagen/object_sprites.h"

#include "tools/datagen/enemy_sprites.h"
#include "tools/datagen/pickup_sprites.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <vector>

#include "tools/datagen/boss_sprites.h"
#include "tools/datagen/door_sprites.h"
#include "tools/datagen/obstacle_sprites.h"
#include "tools/datagen/rocket_sprites.h"
#include "tools/datagen/puzzle_sprites.h"

namespace DataGen {

namespace {

constexpr float kPi = 3.14159265f;

// A ring with three spokes turned by `turn` (one third of a turn repeats the picture): the anchor the drone
// swings around. Inactive it is dim, a possible target pulses bright, linked it burns with a hot hub.
void DrawStickPoint(Canvas& c, const std::string& style, float turn, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f;
    const float bright = style == "inactive" ? 0.55f : 1.0f;
    const float glow = style == "inactive" ? 0.25f : style == "possible" ? 0.55f : 0.8f;
    const SRgb line = Times(color, bright);
    c.FillPolygon(RegularPolygon(centre, r * 0.62f, 32), Times(color, 0.12f), 0.45f);
    c.NeonPolyline(RegularPolygon(centre, r * 0.62f, 32), true, line, 1.6f, 2.2f, glow);
    for (int k = 0; k < 3; ++k) {
        const float a = turn + 2 * kPi * static_cast<float>(k) / 3.0f;
        const SPoint in{centre.x + std::cos(a) * r * 0.2f, centre.y + std::sin(a) * r * 0.2f};
        const SPoint out{centre.x + std::cos(a) * r * 0.82f, centre.y + std::sin(a) * r * 0.82f};
        c.NeonPolyline({in, out}, false, line, 1.4f, 1.6f, glow * 0.8f);
    }
    c.AddSoftDisc(centre, r * (style == "active" ? 0.3f : 0.18f), {1, 1, 1}, style == "inactive" ? 0.35f : 0.9f);
    if (style == "possible")
        c.NeonPolyline(RegularPolygon(centre, r * 0.86f, 40), true, Times(color, 0.8f), 0.8f, 2.5f, 0.35f);
}

// A five-pointed star from unlit (t = 0: a thin pale outline) to lit (t = 1: filled and glowing). It is
// white: the game tints it with the star's colour as it lights. The glow fades out well inside the frame,
// so no edge of the picture shows around a lit star.
void DrawLevelStar(Canvas& c, float t, float pulse)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f;
    std::vector<SPoint> star;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + kPi * static_cast<float>(i) / 5.0f;
        const float radius = (i % 2 ? 0.2f : 0.48f) * r * (0.8f + 0.2f * t);
        star.push_back({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
    }
    const SRgb pale{0.75f, 0.82f, 0.95f};
    c.AddSoftDisc(centre, r * (0.2f + 0.12f * t + 0.04f * pulse), {1, 1, 1}, 0.05f + 0.3f * t);
    c.FillPolygon(star, {1, 1, 1}, 0.1f + 0.55f * t);
    c.NeonPolyline(star, true, t > 0 ? SRgb{1, 1, 1} : pale, 1.1f + 0.6f * t, 1.0f + 1.0f * t, 0.2f + 0.4f * t);
    c.AddSoftDisc(centre, r * 0.08f, {1, 1, 1}, 0.2f + 0.6f * t);
}

// The launcher: a cradle open towards the aim with a chevron in its mouth, pointing at `angle` (radians
// clockwise on screen from +x, as y runs down).
void DrawStarter(Canvas& c, float angle, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f;
    const float ca = std::cos(angle), sa = std::sin(angle);
    auto at = [&](float along, float across) {
        return SPoint{centre.x + (ca * along - sa * across) * r, centre.y + (sa * along + ca * across) * r};
    };
    const std::vector<SPoint> cradle = {at(0.55f, -0.5f), at(-0.2f, -0.5f), at(-0.55f, -0.25f), at(-0.55f, 0.25f),
                                        at(-0.2f, 0.5f),  at(0.55f, 0.5f)};
    c.FillPolygon(cradle, Times(color, 0.15f), 0.6f);
    c.NeonPolyline(cradle, false, color, 2.0f, 2.0f, 0.6f);
    c.NeonPolyline({at(0.05f, -0.25f), at(0.4f, 0.0f), at(0.05f, 0.25f)}, false, {1.0f, 0.85f, 0.4f}, 1.6f, 1.8f,
                   0.6f);
    c.AddSoftDisc(at(-0.3f, 0.0f), r * 0.14f, {1, 1, 1}, 0.7f);
}

// The top-left quarter of a blast symmetric about the picture's bottom-right corner: a hot core, a ring of
// light and rays, white, so the game's fade tints it. Everything fades out before the picture's edges, so
// the four mirrored quarters make a round blast.
void DrawBlastQuarter(Canvas& c)
{
    const SPoint corner{static_cast<float>(c.Width()), static_cast<float>(c.Height())};
    const float r = std::min(c.Width(), c.Height());
    c.AddSoftDisc(corner, r * 0.4f, {1.0f, 0.55f, 0.3f}, 0.55f);
    c.AddSoftDisc(corner, r * 0.22f, {1, 1, 1}, 1.0f);
    std::vector<SPoint> ring;
    for (int i = 0; i <= 16; ++i) {
        const float a = kPi + kPi / 2 * static_cast<float>(i) / 16.0f;
        ring.push_back({corner.x + std::cos(a) * r * 0.55f, corner.y + std::sin(a) * r * 0.55f});
    }
    c.NeonPolyline(ring, false, {1.0f, 0.8f, 0.5f}, 2.0f, 4.0f, 0.6f);
    for (int i = 1; i < 6; ++i) {
        const float a = kPi + kPi / 2 * static_cast<float>(i) / 6.0f;
        const float reach = 0.65f + 0.15f * static_cast<float>(i % 2);
        c.NeonPolyline({{corner.x + std::cos(a) * r * 0.3f, corner.y + std::sin(a) * r * 0.3f},
                        {corner.x + std::cos(a) * r * reach, corner.y + std::sin(a) * r * reach}},
                       false, {1.0f, 0.9f, 0.7f}, 1.2f, 2.0f, 0.5f);
    }
}


// A deterministic pseudo-random value in [0, 1) from two integers, for shapes that vary by frame.
float Hash01(int a, int b)
{
    uint32_t h = static_cast<uint32_t>(a) * 0x9E3779B1u ^ (static_cast<uint32_t>(b) + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFFFu) / 16777216.0f;
}

// An asteroid of the picture's inner radius (the body's): a lumpy dark rock with a lit rim towards the upper
// left and a few craters; each frame is another rock of the same size.
void DrawPlanet(Canvas& c, int frame, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.4f;
    std::vector<SPoint> rock;
    const int corners = 28;
    for (int i = 0; i < corners; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / corners;
        const float bump = 0.9f + 0.1f * std::sin(a * 3 + static_cast<float>(frame)) + 0.06f * Hash01(frame, i);
        rock.push_back({centre.x + std::cos(a) * r * bump, centre.y + std::sin(a) * r * bump});
    }
    c.FillPolygon(rock, Times(color, 0.22f), 1.0f);
    c.AddSoftDisc({centre.x - r * 0.3f, centre.y - r * 0.3f}, r * 0.7f, Times(color, 0.5f), 0.45f);
    for (int k = 0; k < 4; ++k) {
        const float a = 2 * kPi * Hash01(frame, 40 + k);
        const float d = r * 0.55f * Hash01(frame, 50 + k);
        const float cr = r * (0.12f + 0.12f * Hash01(frame, 60 + k));
        const SPoint at{centre.x + std::cos(a) * d, centre.y + std::sin(a) * d};
        c.FillPolygon(RegularPolygon(at, cr, 14), Times(color, 0.1f), 0.8f);
        c.NeonPolyline(RegularPolygon(at, cr, 14), true, Times(color, 0.45f), 0.8f, 1.0f, 0.1f);
    }
    c.NeonPolyline(rock, true, color, std::max(1.2f, r * 0.05f), std::max(2.0f, r * 0.1f), 0.55f);
}

// One piece of a wall line pointing at `angle` (radians clockwise on screen from +x): a bar across the picture
// along the line, in the look of its kind. Slide walls are cool blue rails, ramps amber with chevrons along
// the line (and a white glow overlay), killer walls red with teeth on both sides.
void DrawWallPiece(Canvas& c, const std::string& style, float angle, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float half = std::min(c.Width(), c.Height()) * 0.5f;
    const float ca = std::cos(angle), sa = std::sin(angle);
    auto at = [&](float along, float across) {
        return SPoint{centre.x + (ca * along - sa * across) * half, centre.y + (sa * along + ca * across) * half};
    };
    // The bar reaches a little past each end so neighbouring pieces join without a gap.
    const float reach = 0.5f;
    if (style == "ramp_glow") {
        c.NeonPolyline({at(-reach, 0), at(reach, 0)}, false, {1, 1, 1}, 3.0f, 6.0f, 0.8f);
        return;
    }
    const float thick = style == "killer" ? 0.16f : 0.12f;
    c.FillPolygon({at(-reach, -thick), at(reach, -thick), at(reach, thick), at(-reach, thick)}, Times(color, 0.3f),
                  0.9f);
    c.NeonPolyline({at(-reach, -thick), at(reach, -thick)}, false, color, 1.2f, 2.0f, 0.5f);
    c.NeonPolyline({at(-reach, thick), at(reach, thick)}, false, color, 1.2f, 2.0f, 0.5f);
    if (style == "ramp")
        c.NeonPolyline({at(-0.1f, -thick * 0.8f), at(0.12f, 0), at(-0.1f, thick * 0.8f)}, false, {1.0f, 0.9f, 0.6f},
                       1.0f, 1.5f, 0.5f);
    if (style == "killer")
        for (float side : {-1.0f, 1.0f})
            c.NeonPolyline({at(-0.45f, side * thick), at(-0.3f, side * 0.34f), at(-0.15f, side * thick),
                            at(0.0f, side * 0.34f), at(0.15f, side * thick), at(0.3f, side * 0.34f),
                            at(0.45f, side * thick)},
                           false, color, 1.0f, 1.8f, 0.5f);
}

// A 50-unit tile of a flat wall in a picture whose origin is its lower-left corner, so the tile's middle is
// on the wall line: frames 1, 6, 4, 3 the straight pieces of a wall running right, left, up and down, the
// others its corners. Every tile is a plate with a glowing line along the wall through it.
void DrawFlatWall(Canvas& c, int frame, SRgb color)
{
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const SPoint centre{w * 0.5f, h * 0.5f};
    const float half = 25.0f;
    c.FillPolygon({{centre.x - half, centre.y - half}, {centre.x + half, centre.y - half},
                   {centre.x + half, centre.y + half}, {centre.x - half, centre.y + half}},
                  Times(color, 0.18f), 0.95f);
    c.NeonPolyline({{centre.x - half, centre.y - half}, {centre.x + half, centre.y - half},
                    {centre.x + half, centre.y + half}, {centre.x - half, centre.y + half}},
                   true, Times(color, 0.5f), 0.8f, 1.0f, 0.15f);
    const bool straight = frame == 1 || frame == 6 || frame == 4 || frame == 3;
    const bool horizontal = frame == 1 || frame == 6;
    if (straight && horizontal)
        c.NeonPolyline({{centre.x - half, centre.y}, {centre.x + half, centre.y}}, false, color, 1.6f, 3.0f, 0.6f);
    else if (straight)
        c.NeonPolyline({{centre.x, centre.y - half}, {centre.x, centre.y + half}}, false, color, 1.6f, 3.0f, 0.6f);
    else
        c.AddSoftDisc(centre, 9.0f, color, 0.8f);
}

// The shield: an arc around the drone, brightest at its middle, facing `angle` (radians clockwise on screen
// from +x, as y runs down), with a faint veil over the side it covers.
void DrawShield(Canvas& c, float angle, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f * 0.78f;
    constexpr int kSteps = 24;
    const float spread = kPi * 0.7f; // radians the arc covers
    std::vector<SPoint> arc;
    std::vector<SPoint> veil{centre};
    for (int i = 0; i <= kSteps; ++i) {
        const float a = angle + (static_cast<float>(i) / kSteps - 0.5f) * spread;
        arc.push_back({centre.x + std::cos(a) * r, centre.y + std::sin(a) * r});
        veil.push_back(arc.back());
    }
    c.FillPolygon(veil, Times(color, 0.35f), 0.12f);
    c.NeonPolyline(arc, false, color, 2.4f, 4.0f, 0.75f);
    const std::vector<SPoint> middle(arc.begin() + kSteps / 3, arc.end() - kSteps / 3);
    c.NeonPolyline(middle, false, {1, 1, 1}, 1.2f, 2.0f, 0.5f);
}

// One arrow of a speed strip pointing at `angle` (radians clockwise on screen from +x): a double chevron with a
// bright tip, light enough that the strip's tints (dim while recharging, a light running along it) show.
void DrawSpeedArrow(Canvas& c, float angle, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float half = std::min(c.Width(), c.Height()) * 0.5f;
    const float ca = std::cos(angle), sa = std::sin(angle);
    auto at = [&](float along, float across) {
        return SPoint{centre.x + (ca * along - sa * across) * half, centre.y + (sa * along + ca * across) * half};
    };
    const std::vector<SPoint> body = {at(-0.45f, -0.5f), at(0.05f, 0.0f), at(-0.45f, 0.5f), at(-0.2f, 0.0f)};
    c.FillPolygon(body, Times(color, 0.35f), 0.8f);
    c.NeonPolyline(body, true, color, 1.4f, 2.2f, 0.55f);
    c.NeonPolyline({at(0.1f, -0.38f), at(0.5f, 0.0f), at(0.1f, 0.38f)}, false, {1.0f, 1.0f, 1.0f}, 1.6f, 2.0f,
                   0.6f);
}

}  // namespace

bool IsObjectSpriteKind(const std::string& kind)
{
    return kind == "stick_point" || kind == "level_star" || kind == "level_star_glow" || kind == "starter" ||
           kind == "blast_quarter" || kind == "planet" || kind == "wall_piece" || kind == "flat_wall" ||
           kind == "shield" || kind == "speed_arrow" ||
           IsObstacleSpriteKind(kind) || IsPickupSpriteKind(kind) || IsEnemySpriteKind(kind) ||
           IsDoorSpriteKind(kind) || IsRocketSpriteKind(kind) || IsBossSpriteKind(kind) ||
           IsPuzzleSpriteKind(kind);
}

bool DrawObjectFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color)
{
    const float f = static_cast<float>(frame), n = static_cast<float>(std::max(frames, 1));
    if (kind == "stick_point") {
        if (style != "inactive" && style != "active" && style != "possible")
            return false;
        DrawStickPoint(c, style, 2 * kPi / 3 * f / n, color);
        return true;
    }
    if (kind == "level_star") {
        DrawLevelStar(c, frames > 1 ? f / (n - 1) : 1.0f, 0.0f);
        return true;
    }
    if (kind == "level_star_glow") {
        DrawLevelStar(c, 1.0f, 0.5f + 0.5f * std::cos(2 * kPi * f / n));
        return true;
    }
    if (kind == "starter") {
        // Frame k points at world angle 3π/2 - 2πk/n: down on screen at frame 0, then clockwise.
        DrawStarter(c, kPi / 2 + 2 * kPi * f / n, color);
        return true;
    }
    if (kind == "blast_quarter") {
        DrawBlastQuarter(c);
        return true;
    }
    if (kind == "planet") {
        DrawPlanet(c, frame, color);
        return true;
    }
    if (kind == "wall_piece") {
        if (style != "slide" && style != "ramp" && style != "ramp_glow" && style != "killer")
            return false;
        // Frame k faces the direction of phase k / n: down on screen at frame 0, then clockwise.
        DrawWallPiece(c, style, kPi / 2 + 2 * kPi * f / n, color);
        return true;
    }
    if (kind == "flat_wall") {
        DrawFlatWall(c, frame, color);
        return true;
    }
    if (kind == "shield") {
        // Frame k faces the direction of phase k / n: down on screen at frame 0, then clockwise.
        DrawShield(c, kPi / 2 + 2 * kPi * f / n, color);
        return true;
    }
    if (kind == "speed_arrow") {
        // Frame k points along the direction of phase k / n, as the wall pieces do.
        DrawSpeedArrow(c, kPi / 2 + 2 * kPi * f / n, color);
        return true;
    }
    if (IsPickupSpriteKind(kind))
        return DrawPickupFrame(c, kind, style, frame, frames, color);
    if (IsEnemySpriteKind(kind))
        return DrawEnemyFrame(c, kind, frame, frames, color);
    if (IsDoorSpriteKind(kind))
        return DrawDoorFrame(c, kind, style, frame, frames, color);
    if (IsRocketSpriteKind(kind))
        return DrawRocketFrame(c, kind, frame, frames, color);
    if (IsBossSpriteKind(kind))
        return DrawBossFrame(c, kind, style, frame, frames, color);
    if (IsPuzzleSpriteKind(kind))
        return DrawPuzzleFrame(c, kind, style, frame, frames, color);
    return DrawObstacleFrame(c, kind, style, frame, frames, color);
}

}  // namespace DataGen
