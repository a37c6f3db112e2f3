// The enemies' pictures, drawn on the floating-point canvas in the game's neon look: hot colours and spikes,
// so that nothing else in a level is mistaken for them.
#include "tools/datagen/enemy_sprites.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace DataGen {

namespace {

constexpr float kTurn = 6.2831853f;

SRgb Mix(SRgb a, SRgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A star outline: `points` tips at `outer` between notches at `inner`.
std::vector<SPoint> Spikes(SPoint centre, float inner, float outer, int points, float turn)
{
    std::vector<SPoint> out;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = turn + kTurn * static_cast<float>(i) / static_cast<float>(2 * points);
        out.push_back(OnCircle(centre, a, i % 2 == 0 ? outer : inner));
    }
    return out;
}

// The creeper: a body as wide as its collision disc (the picture's half size over 1.1) ringed by twelve
// barbs, with a slit eye; the frames turn the barbs a step and breathe the body, so that a loop of them
// crawls. A knocked creeper runs its frames five times as fast.
void DrawCreeper(Canvas& c, float t, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f / 1.1f;
    const float breathe = 0.5f + 0.5f * std::sin(t * kTurn);
    const float turn = t * kTurn / 12.0f;
    // The barbs reach out to the disc's rim; the body sits well inside it.
    const std::vector<SPoint> barbs = Spikes(centre, r * 0.62f, r * (0.94f + 0.04f * breathe), 12, turn);
    c.FillPolygon(barbs, Times(color, 0.22f), 0.75f);
    c.NeonPolyline(barbs, true, color, 1.8f, 4.0f, 0.55f + 0.2f * breathe);
    const std::vector<SPoint> body = RegularPolygon(centre, r * (0.5f + 0.03f * breathe), 40, 0.0f);
    c.FillPolygon(body, Times(color, 0.35f), 0.9f);
    c.NeonPolyline(body, true, Mix(color, {1.0f, 0.9f, 0.5f}, 0.4f), 1.6f, 3.0f, 0.5f);
    // Inner veins turning the other way.
    for (int i = 0; i < 6; ++i) {
        const float a = -turn * 2.0f + kTurn * static_cast<float>(i) / 6.0f;
        c.NeonPolyline({OnCircle(centre, a, r * 0.18f), OnCircle(centre, a + 0.35f, r * 0.34f),
                        OnCircle(centre, a + 0.2f, r * 0.47f)},
                       false, Times(color, 0.8f), 0.9f, 1.6f, 0.25f);
    }
    // The eye: a hot slit in a dark almond.
    const float eyeW = r * 0.3f;
    const float eyeH = r * (0.12f + 0.04f * breathe);
    std::vector<SPoint> almond;
    for (int i = 0; i < 24; ++i) {
        const float a = kTurn * static_cast<float>(i) / 24.0f;
        almond.push_back({centre.x + std::cos(a) * eyeW, centre.y + std::sin(a) * eyeH});
    }
    c.FillPolygon(almond, {0.05f, 0.0f, 0.0f}, 0.9f);
    c.NeonPolyline(almond, true, {1.0f, 0.85f, 0.3f}, 1.2f, 2.0f, 0.5f);
    c.NeonPolyline({{centre.x, centre.y - eyeH * 0.8f}, {centre.x, centre.y + eyeH * 0.8f}}, false,
                   {1.0f, 0.95f, 0.6f}, 2.2f, 2.5f, 0.8f);
    c.AddSoftDisc(centre, r * 0.22f, color, 0.35f + 0.25f * breathe);
}

// The mine: a dark sphere as wide as its disc (the picture's half size over 1.25) with eight studs, and a
// core light that warms from a dim amber (frame 0, standby) to a hot red blaze with a warning ring (the last
// frame, armed).
void DrawMine(Canvas& c, float armed, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f / 1.25f;
    const SRgb standby{1.0f, 0.7f, 0.2f};
    const SRgb light = Mix(standby, color, armed);
    for (int i = 0; i < 8; ++i) {
        const float a = kTurn * static_cast<float>(i) / 8.0f + kTurn / 16.0f;
        const SPoint base = OnCircle(centre, a, r * 0.8f);
        const SPoint tip = OnCircle(centre, a, r * 1.08f);
        c.NeonPolyline({base, tip}, false, Times(light, 0.8f), 2.4f, 2.0f, 0.35f);
        c.AddSoftDisc(tip, r * 0.08f, light, 0.6f);
    }
    const std::vector<SPoint> shell = RegularPolygon(centre, r * 0.82f, 40, 0.0f);
    c.FillPolygon(shell, {0.08f, 0.05f, 0.07f}, 0.95f);
    c.NeonPolyline(shell, true, Times(light, 0.9f), 1.5f, 2.6f, 0.45f);
    // The seam across the shell.
    c.NeonPolyline({OnCircle(centre, kTurn * 0.5f, r * 0.82f), OnCircle(centre, 0.0f, r * 0.82f)}, false,
                   Times(light, 0.4f), 0.8f, 1.0f, 0.1f);
    c.AddSoftDisc(centre, r * (0.22f + 0.2f * armed), light, 0.5f + 0.5f * armed);
    c.AddSoftDisc(centre, r * 0.12f, {1.0f, 1.0f, 0.9f}, 0.4f + 0.5f * armed);
    if (armed > 0.0f)
        c.NeonPolyline(RegularPolygon(centre, r * 1.16f, 48, 0.0f), true, color, 1.0f, 2.5f, 0.5f * armed);
}

}  // namespace

bool IsEnemySpriteKind(const std::string& kind)
{
    return kind == "creeper" || kind == "mine";
}

bool DrawEnemyFrame(Canvas& c, const std::string& kind, int frame, int frames, SRgb color)
{
    const float n = static_cast<float>(std::max(frames, 1));
    const float f = static_cast<float>(frame);
    if (kind == "creeper") {
        DrawCreeper(c, f / n, color);
        return true;
    }
    if (kind == "mine") {
        DrawMine(c, frames > 1 ? f / (n - 1.0f) : 0.0f, color);
        return true;
    }
    return false;
}

}  // namespace DataGen
