// The pickups' and link's pictures, drawn on the floating-point canvas in the game's neon look.
#include "tools/datagen/pickup_sprites.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace DataGen {

namespace {

constexpr float kPi = 3.14159265f;

// Places `corners` points evenly on an ellipse, starting at angle `turn`. For example, 8 corners
// turned by kPi / 8 sit at 22.5 degrees plus multiples of 45, which gives an octagon with flat
// top, bottom and sides.
std::vector<SPoint> Ring(SPoint centre, float rx, float ry, int corners, float turn = 0.0f)
{
    std::vector<SPoint> out;
    for (int i = 0; i < corners; ++i) {
        const float a = turn + 2 * kPi * static_cast<float>(i) / static_cast<float>(corners);
        out.push_back({centre.x + std::cos(a) * rx, centre.y + std::sin(a) * ry});
    }
    return out;
}

// An arc from angle a0 to a1 (radians, screen y down).
std::vector<SPoint> Arc(SPoint centre, float r, float a0, float a1, int steps)
{
    std::vector<SPoint> out;
    // Both ends are included, so there are steps + 1 points; for example, 4 steps give 5 points.
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back({centre.x + std::cos(a) * r, centre.y + std::sin(a) * r});
    }
    return out;
}

void Clock(Canvas& c, SPoint o, float r, SRgb color, float turn)
{
    c.NeonPolyline(Ring(o, r, r, 32), true, color, 1.6f, 2.0f, 0.6f);
    // Ticks with i % 3 == 0 (at 12, 3, 6 and 9) start further in, at 0.72 of the radius, so they
    // come out longer than the others.
    for (int i = 0; i < 12; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 12.0f;
        const float inner = i % 3 == 0 ? 0.72f : 0.84f;
        c.NeonPolyline({{o.x + std::cos(a) * r * inner, o.y + std::sin(a) * r * inner},
                        {o.x + std::cos(a) * r * 0.95f, o.y + std::sin(a) * r * 0.95f}},
                       false, color, 1.0f, 1.0f, 0.3f);
    }
    // Angle -kPi / 2 points straight up because screen y grows downward. The minute hand sweeps
    // one full turn over the animation's frames.
    const float minute = -kPi / 2 + turn;
    // The hour hand starts kPi / 3 past the top, at the 2 o'clock tick, and moves a twelfth as
    // fast as the minute hand, so a full cycle moves it 30 degrees.
    const float hour = -kPi / 2 + turn / 12.0f + kPi / 3;
    c.NeonPolyline({o, {o.x + std::cos(minute) * r * 0.75f, o.y + std::sin(minute) * r * 0.75f}}, false, {1, 1, 1},
                   1.6f, 1.6f, 0.6f);
    c.NeonPolyline({o, {o.x + std::cos(hour) * r * 0.5f, o.y + std::sin(hour) * r * 0.5f}}, false, {1, 1, 1}, 2.0f,
                   1.6f, 0.6f);
    c.AddSoftDisc(o, r * 0.12f, {1, 1, 1}, 0.8f);
}

// A ghost of dashes that come and go with the frame.
void Invisibility(Canvas& c, SPoint o, float r, SRgb color, float phase)
{
    for (int i = 0; i < 12; ++i) {
        // The ring of dashes shifts by phase / 12 of a turn. Over a cycle, phase runs from 0
        // toward 1, which is exactly one dash spacing, so the loop joins seamlessly.
        const float a0 = 2 * kPi * (static_cast<float>(i) + phase) / 12.0f;
        // The brightest dash is the one where i / 12 equals phase. For example, at phase 0.25 dash
        // 3 is at full strength and dash 9, opposite it, fades to zero.
        const float fade = 0.5f + 0.5f * std::cos(2 * kPi * (static_cast<float>(i) / 12.0f - phase));
        c.NeonPolyline(Arc(o, r, a0, a0 + 0.32f, 4), false, Times(color, 0.35f + 0.65f * fade), 1.5f, 2.0f,
                       0.5f * fade);
    }
    // Two eyes in a faint face.
    c.FillPolygon(Ring(o, r * 0.62f, r * 0.7f, 28), Times(color, 0.25f), 0.35f);
    for (float side : {-1.0f, 1.0f})
        c.AddSoftDisc({o.x + side * r * 0.25f, o.y - r * 0.1f}, r * 0.1f, {1, 1, 1}, 0.9f);
}

// A burst of blades.
void Berserk(Canvas& c, SPoint o, float r, SRgb color, float turn)
{
    std::vector<SPoint> spikes;
    // Sixteen corners alternate between the full radius and 0.48 of it, which makes an
    // eight-pointed star.
    for (int i = 0; i < 16; ++i) {
        const float a = turn + 2 * kPi * static_cast<float>(i) / 16.0f;
        const float rr = i % 2 == 0 ? r : r * 0.48f;
        spikes.push_back({o.x + std::cos(a) * rr, o.y + std::sin(a) * rr});
    }
    c.FillPolygon(spikes, Times(color, 0.45f), 0.7f);
    c.NeonPolyline(spikes, true, color, 1.4f, 2.2f, 0.7f);
    c.AddSoftDisc(o, r * 0.28f, {1.0f, 0.85f, 0.6f}, 0.9f);
}

// A horseshoe magnet with bright poles.
void Magnet(Canvas& c, SPoint o, float r, SRgb color, float spark)
{
    const SPoint top{o.x, o.y - r * 0.05f};
    // With y pointing down, the arc from 0 to kPi passes through the bottom, so the U opens
    // upward. It starts on the right, which is why the right leg's top is inserted at the front
    // and the left leg's top is appended at the back.
    std::vector<SPoint> shoe = Arc(top, r * 0.55f, 0, kPi, 16);
    shoe.insert(shoe.begin(), {top.x + r * 0.55f, top.y - r * 0.5f});
    shoe.push_back({top.x - r * 0.55f, top.y - r * 0.5f});
    c.NeonPolyline(shoe, false, color, 4.0f, 2.0f, 0.6f);
    for (float side : {-1.0f, 1.0f}) {
        // The left pole is blue and the right one red. Each spark disc sits just above its leg, at
        // 0.62 r, and brightens with the pulse.
        const SRgb pole = side < 0 ? SRgb{0.4f, 0.7f, 1.0f} : SRgb{1.0f, 0.35f, 0.3f};
        c.NeonPolyline({{top.x + side * r * 0.55f, top.y - r * 0.5f}, {top.x + side * r * 0.55f, top.y - r * 0.2f}},
                       false, pole, 4.4f, 2.0f, 0.7f);
        c.AddSoftDisc({top.x + side * r * 0.55f, top.y - r * 0.62f}, r * 0.12f, pole, 0.5f + 0.5f * spark);
    }
}

// A health pack: a plus in a rounded cell.
void Health(Canvas& c, SPoint o, float r, SRgb color, float pulse)
{
    c.FillPolygon(Ring(o, r * 0.8f, r * 0.8f, 8, kPi / 8), Times(color, 0.22f), 0.6f);
    c.NeonPolyline(Ring(o, r * 0.8f, r * 0.8f, 8, kPi / 8), true, color, 1.4f, 2.0f, 0.5f);
    // `a` is an arm's half-length and `b` its half-thickness; the twelve corners run clockwise,
    // starting at the top arm's left edge.
    const float a = r * 0.5f, b = r * 0.17f;
    const std::vector<SPoint> plus = {{o.x - b, o.y - a}, {o.x + b, o.y - a}, {o.x + b, o.y - b}, {o.x + a, o.y - b},
                                      {o.x + a, o.y + b}, {o.x + b, o.y + b}, {o.x + b, o.y + a}, {o.x - b, o.y + a},
                                      {o.x - b, o.y + b}, {o.x - a, o.y + b}, {o.x - a, o.y - b}, {o.x - b, o.y - b}};
    c.FillPolygon(plus, {1, 1, 1}, 0.9f);
    c.NeonPolyline(plus, true, color, 1.0f, 2.0f, 0.4f + 0.4f * pulse);
}

bool DrawPickup(Canvas& c, const std::string& style, float f, float n, SRgb color)
{
    const SPoint o{c.Width() * 0.5f, c.Height() * 0.5f};
    // `r` is half the shorter side of the picture; each emblem is then scaled from it.
    const float r = std::min(c.Width(), c.Height()) * 0.5f;
    // The pulse is 1 at frame 0 and falls to 0 at half the cycle; for example, with n = 8 and f =
    // 4, the cosine of kPi is -1, which gives 0.
    const float pulse = 0.5f + 0.5f * std::cos(2 * kPi * f / n);
    const bool health = style == "health_big" || style == "health_small";
    if (!health) {
        // Every power-up sits in the same breathing ring, so all four read as one family.
        c.FillPolygon(Ring(o, r * 0.78f, r * 0.78f, 40), Times(color, 0.1f), 0.5f);
        c.NeonPolyline(Ring(o, r * 0.78f, r * 0.78f, 40), true, color, 1.2f, 2.5f, 0.35f + 0.35f * pulse);
    }
    if (style == "time")
        Clock(c, o, r * 0.6f, color, 2 * kPi * f / n);
    else if (style == "invisibility")
        Invisibility(c, o, r * 0.6f, color, f / n);
    else if (style == "berserk")
        Berserk(c, o, r * 0.62f, color, 2 * kPi * f / n / 8.0f);
    else if (style == "magnet")
        Magnet(c, o, r * 0.62f, color, pulse);
    else if (health)
        Health(c, o, style == "health_big" ? r * 0.9f : r * 0.7f, color, pulse);
    else
        return false;
    return true;
}

// A chain mark, white (the game tints it): small and hard at frame 0, larger and softer at the last frame.
void DrawLinkMark(Canvas& c, float t)
{
    const SPoint o{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f;
    const float size = r * (0.2f + 0.3f * t); // the glow fades out inside the frame
    c.AddSoftDisc(o, size, {1, 1, 1}, 0.55f);
    c.AddSoftDisc(o, size * 0.45f, {1, 1, 1}, 0.9f);
}

// The magnet's aura: a wide soft ring with sparks running round it (active), or a faint small one (standby).
bool DrawMagnetAura(Canvas& c, const std::string& style, float f, float n, SRgb color)
{
    const SPoint o{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f;
    // Standby turns its plain 40-corner ring a full circle over the cycle.
    if (style == "standby") {
        c.NeonPolyline(Ring(o, r * 0.7f, r * 0.7f, 40, 2 * kPi * f / n), true, Times(color, 0.6f), 1.0f, 2.0f, 0.3f);
        return true;
    }
    if (style != "active")
        return false;
    const float turn = 2 * kPi * f / n;
    c.NeonPolyline(Ring(o, r * 0.82f, r * 0.82f, 96), true, Times(color, 0.55f), 1.2f, 6.0f, 0.35f);
    c.NeonPolyline(Ring(o, r * 0.6f, r * 0.6f, 80), true, Times(color, 0.3f), 1.0f, 4.0f, 0.2f);
    for (int i = 0; i < 6; ++i) {
        // The spark offset is turn / 3, which moves 120 degrees per cycle. That is two of the
        // 60-degree spacings, so the six arcs loop seamlessly. Each arc is 0.35 radians long, with
        // a 3-pixel spark at its leading end.
        const float a = turn / 6.0f * 2.0f + 2 * kPi * static_cast<float>(i) / 6.0f;
        c.NeonPolyline(Arc(o, r * 0.82f, a, a + 0.35f, 6), false, color, 1.6f, 3.0f, 0.6f);
        c.AddSoftDisc({o.x + std::cos(a + 0.35f) * r * 0.82f, o.y + std::sin(a + 0.35f) * r * 0.82f}, 3.0f, {1, 1, 1},
                      0.9f);
    }
    return true;
}

}  // namespace

bool IsPickupSpriteKind(const std::string& kind)
{
    return kind == "pickup" || kind == "link_mark" || kind == "magnet_aura";
}

bool DrawPickupFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color)
{
    // `frames` is clamped to at least 1 so that the divisions by `n` never divide by zero.
    const float f = static_cast<float>(frame), n = static_cast<float>(std::max(frames, 1));
    if (kind == "pickup")
        return DrawPickup(c, style, f, n, color);
    if (kind == "link_mark") {
        // Frames run t from 0 to 1, ending exactly on the last frame. A single-frame mark draws t
        // = 1, the large soft end.
        DrawLinkMark(c, frames > 1 ? f / (n - 1) : 1.0f);
        return true;
    }
    if (kind == "magnet_aura")
        return DrawMagnetAura(c, style, f, n, color);
    return false;
}

}  // namespace DataGen
