// The rockets' and stations' pictures, drawn on the floating-point canvas in the game's neon look. Frames by
// angle follow the game's rule: frame k points at world angle 3π/2 - 2πk/n, down on screen at frame 0, then
// clockwise.
#include "tools/datagen/rocket_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace DataGen {

namespace {

constexpr float kTurn = 6.2831853f;

// Canvas points along and across a direction (canvas angle, y down) from the centre, in pixels.
struct SFrameAxes {
    SPoint Centre;
    float Cos;
    float Sin;
    SPoint At(float along, float across) const
    {
        return {Centre.x + Cos * along - Sin * across, Centre.y + Sin * along + Cos * across};
    }
};

SFrameAxes Axes(const Canvas& c, float angle)
{
    return {{c.Width() * 0.5f, c.Height() * 0.5f}, std::cos(angle), std::sin(angle)};
}

std::vector<SPoint> Circle(SPoint centre, float r, int corners)
{
    std::vector<SPoint> out;
    for (int i = 0; i < corners; ++i) {
        const float a = kTurn * static_cast<float>(i) / static_cast<float>(corners);
        out.push_back({centre.x + std::cos(a) * r, centre.y + std::sin(a) * r});
    }
    return out;
}

// The rocket: a slim dart about 28 pixels long with swept fins and a hot exhaust; its nose is left open so
// that the eye drawn beneath it shows.
void DrawRocket(Canvas& c, float angle, SRgb color)
{
    const SFrameAxes a = Axes(c, angle);
    const std::vector<SPoint> hull{a.At(8, -4), a.At(-10, -4), a.At(-15, -9), a.At(-15, 9), a.At(-10, 4), a.At(8, 4)};
    c.FillPolygon(hull, Times(color, 0.3f), 0.9f);
    c.NeonPolyline(hull, false, color, 1.2f, 2.2f, 0.55f);
    c.NeonPolyline({a.At(8, -4), a.At(15, 0), a.At(8, 4)}, false, color, 1.2f, 2.2f, 0.55f);
    c.AddSoftDisc(a.At(-17, 0), 4.0f, {1.0f, 0.8f, 0.4f}, 0.8f);
}

// The eye: a red glow under the rocket's open nose.
void DrawEye(Canvas& c, float angle)
{
    const SFrameAxes a = Axes(c, angle);
    c.AddSoftDisc(a.At(10, 0), 4.5f, {1.0f, 0.15f, 0.1f}, 1.0f);
    c.AddSoftDisc(a.At(10, 0), 1.8f, {1.0f, 0.9f, 0.8f}, 0.9f);
}

// The station's turret: a dome inside the armour ring with a twin barrel reaching out beyond it.
void DrawTurret(Canvas& c, float angle, SRgb color)
{
    const SFrameAxes a = Axes(c, angle);
    const std::vector<SPoint> dome = Circle(a.Centre, 19.0f, 32);
    c.FillPolygon(dome, Times(color, 0.28f), 0.95f);
    c.NeonPolyline(dome, true, color, 1.3f, 2.4f, 0.5f);
    for (float side : {-6.0f, 6.0f}) {
        const std::vector<SPoint> barrel{a.At(12, side - 3), a.At(44, side - 3), a.At(44, side + 3),
                                         a.At(12, side + 3)};
        c.FillPolygon(barrel, Times(color, 0.35f), 0.95f);
        c.NeonPolyline(barrel, true, color, 1.1f, 2.0f, 0.5f);
    }
    c.AddSoftDisc(a.At(4, 0), 6.0f, {1.0f, 0.35f, 0.3f}, 0.7f);
}

// The armour ring round the turret: eight plates with rivet lights, open in the middle.
void DrawShell(Canvas& c, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    for (int i = 0; i < 8; ++i) {
        const float a0 = kTurn * (static_cast<float>(i) + 0.08f) / 8.0f;
        const float a1 = kTurn * (static_cast<float>(i) + 0.92f) / 8.0f;
        std::vector<SPoint> plate;
        for (int k = 0; k <= 6; ++k) {
            const float t = a0 + (a1 - a0) * static_cast<float>(k) / 6.0f;
            plate.push_back({centre.x + std::cos(t) * 37.0f, centre.y + std::sin(t) * 37.0f});
        }
        for (int k = 6; k >= 0; --k) {
            const float t = a0 + (a1 - a0) * static_cast<float>(k) / 6.0f;
            plate.push_back({centre.x + std::cos(t) * 24.0f, centre.y + std::sin(t) * 24.0f});
        }
        c.FillPolygon(plate, Times(color, 0.22f), 0.95f);
        c.NeonPolyline(plate, true, Times(color, 0.85f), 1.0f, 2.0f, 0.4f);
        const float mid = (a0 + a1) * 0.5f;
        c.AddSoftDisc({centre.x + std::cos(mid) * 30.5f, centre.y + std::sin(mid) * 30.5f}, 1.6f, {1.0f, 0.9f, 0.6f},
                      0.8f);
    }
}

// A wreck's torn wires: a few bent cables out of the hole, a bright spark at one end that moves by frame.
void DrawWires(Canvas& c, int frame, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    for (uint32_t w = 0; w < 5; ++w) {
        const float a = kTurn * (static_cast<float>(w) + Noise(3, w) * 0.6f) / 5.0f;
        std::vector<SPoint> wire{centre};
        float r = 0.0f;
        for (uint32_t k = 1; k <= 4; ++k) {
            r += 5.0f + 3.0f * Noise(7, w * 8 + k);
            const float bend = a + (Noise(11, w * 8 + k) - 0.5f) * 0.9f;
            wire.push_back({centre.x + std::cos(bend) * r, centre.y + std::sin(bend) * r});
        }
        c.NeonPolyline(wire, false, Times(color, 0.7f), 1.0f, 1.6f, 0.3f);
        if (static_cast<uint32_t>(frame) % 5 == w || Noise(static_cast<uint32_t>(frame) + 17, w) > 0.75f) {
            c.AddSoftDisc(wire.back(), 3.5f, {0.7f, 0.85f, 1.0f}, 1.0f);
            c.AddSoftDisc(wire.back(), 1.2f, {1.0f, 1.0f, 1.0f}, 1.0f);
        }
    }
    c.AddSoftDisc(centre, 8.0f, {0.25f, 0.08f, 0.05f}, 0.6f);
}

// The blast, played once: a white flash that swells into an orange fireball and a widening ring, fading to a
// last faint ember.
void DrawBlast(Canvas& c, float t, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float reach = std::min(c.Width(), c.Height()) * 0.5f;
    const float fade = (1.0f - t) * (1.0f - t);
    c.AddSoftDisc(centre, reach * (0.15f + 0.4f * t), color, 1.2f * fade + 0.05f);
    c.AddSoftDisc(centre, reach * (0.1f + 0.15f * t), {1.0f, 1.0f, 0.9f}, 1.0f * fade * fade);
    if (t < 0.95f)
        c.NeonPolyline(Circle(centre, reach * (0.2f + 0.7f * t), 48), true, Times(color, 1.0f), 1.2f, 3.0f,
                       0.7f * fade);
    for (uint32_t i = 0; i < 10; ++i) {
        const float a = kTurn * Noise(5, i);
        const float r = reach * (0.15f + 0.75f * t) * (0.6f + 0.4f * Noise(9, i));
        c.AddSoftDisc({centre.x + std::cos(a) * r, centre.y + std::sin(a) * r}, 2.0f, {1.0f, 0.85f, 0.5f},
                      0.9f * fade + 0.05f);
    }
}

}  // namespace

bool IsRocketSpriteKind(const std::string& kind)
{
    return kind == "rocket" || kind == "rocket_eye" || kind == "rocket_turret" || kind == "rocket_shell" ||
           kind == "wires" || kind == "blast";
}

bool DrawRocketFrame(Canvas& c, const std::string& kind, int frame, int frames, SRgb color)
{
    const float n = static_cast<float>(std::max(frames, 1));
    const float f = static_cast<float>(frame);
    // The canvas angle (y down) of frame k's world angle 3π/2 - 2πk/n.
    const float angle = kTurn / 4.0f + kTurn * f / n;
    if (kind == "rocket") {
        DrawRocket(c, angle, color);
        return true;
    }
    if (kind == "rocket_eye") {
        DrawEye(c, angle);
        return true;
    }
    if (kind == "rocket_turret") {
        DrawTurret(c, angle, color);
        return true;
    }
    if (kind == "rocket_shell") {
        DrawShell(c, color);
        return true;
    }
    if (kind == "wires") {
        DrawWires(c, frame, color);
        return true;
    }
    if (kind == "blast") {
        DrawBlast(c, frames > 1 ? f / (n - 1.0f) : 0.0f, color);
        return true;
    }
    return false;
}

}  // namespace DataGen
