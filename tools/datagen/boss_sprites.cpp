// The boss's pictures, drawn on the floating-point canvas in the game's neon look: a dark violet orb with a
// burning eye, banded so that its turn reads, that splits into two shells around a living brain.
#include "tools/datagen/boss_sprites.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace DataGen {

namespace {

constexpr float kTurn = 6.2831853f;
// The sphere fills this share of the half picture, so that its glow fits.
constexpr float kSphereShare = 0.8f;

std::vector<SPoint> Arc(SPoint centre, float rx, float ry, float from, float to, int steps)
{
    std::vector<SPoint> out;
    for (int i = 0; i <= steps; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back({centre.x + std::cos(a) * rx, centre.y + std::sin(a) * ry});
    }
    return out;
}

// One shell of the sphere: the half above (upper) or below the equator, facing `angle` (screen radians,
// y down); `scale` shrinks it for depth and `light` dims it.
void DrawShell(Canvas& c, SPoint centre, float r, bool upper, float angle, SRgb color, float light)
{
    const float from = upper ? kTurn * 0.5f : 0.0f;
    std::vector<SPoint> shell = Arc(centre, r, r, from, from + kTurn * 0.5f, 40);
    c.FillPolygon(shell, Times(color, 0.12f * light), 0.97f);
    // Bands that wrap the shell: ellipses whose width follows the facing, so the turn reads.
    for (int band = 1; band <= 3; ++band) {
        const float rx = r * std::fabs(std::cos(angle + static_cast<float>(band) * 0.9f)) * 0.9f + r * 0.05f;
        std::vector<SPoint> meridian = Arc(centre, rx, r * 0.97f, from, from + kTurn * 0.5f, 24);
        c.NeonPolyline(meridian, false, Times(color, 0.35f * light), 0.6f, 1.0f, 0.08f * light);
    }
    for (int ring = 1; ring <= 2; ++ring) {
        const float y = r * (0.35f * static_cast<float>(ring)) * (upper ? -1.0f : 1.0f);
        const float half = std::sqrt(std::max(r * r - y * y, 0.0f)) * 0.98f;
        c.NeonPolyline({{centre.x - half, centre.y + y}, {centre.x + half, centre.y + y}}, false,
                       Times(color, 0.3f * light), 0.5f, 0.9f, 0.06f * light);
    }
    c.NeonPolyline(shell, true, Times(color, light), 2.0f * light + 0.4f, 3.2f, 0.55f * light);
}

// The eye on the sphere's face: a hot slit looking towards `angle` (screen radians, y down).
void DrawEye(Canvas& c, SPoint centre, float r, float angle, float light)
{
    // Seen from the side the eye slides to the rim and narrows; from behind (pointing up on screen) it hides.
    const float towards = std::sin(angle); // 1 facing down (at the viewer), -1 up (away)
    if (towards < -0.2f)
        return;
    const float reach = r * 0.55f * std::cos(angle);
    const SPoint eye{centre.x + reach, centre.y + r * 0.25f * std::max(towards, 0.0f)};
    const float w = r * 0.28f * (0.35f + 0.65f * std::max(towards, 0.0f));
    const float h = r * 0.09f;
    std::vector<SPoint> slit = {{eye.x - w, eye.y}, {eye.x, eye.y - h}, {eye.x + w, eye.y}, {eye.x, eye.y + h}};
    const SRgb hot{1.0f, 0.35f, 0.15f};
    c.AddSoftDisc(eye, w * 1.4f, Times(hot, light), 0.5f * light);
    c.FillPolygon(slit, {1.0f, 0.85f, 0.5f}, 0.95f * light);
    c.NeonPolyline(slit, true, Times(hot, light), 1.0f, 2.0f, 0.7f * light);
}

// The closed sphere facing `angle`, at `scale` of its full size with `light` brightness.
void DrawSphere(Canvas& c, float angle, float scale, float light, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f * kSphereShare * scale;
    // The glow dies out well inside the picture, so its corners stay clear.
    c.AddSoftDisc(centre, r * 0.6f, Times(color, 0.5f * light), 0.35f * light);
    // Spikes around the equator, turning with the sphere.
    for (int k = 0; k < 8; ++k) {
        const float a = angle + kTurn * static_cast<float>(k) / 8.0f;
        const float depth = 0.5f + 0.5f * std::sin(a); // nearer spikes glow more
        const SPoint base = OnCircle(centre, a, r * 0.95f);
        const SPoint tip = {centre.x + std::cos(a) * r * 1.18f, centre.y + std::sin(a) * r * 0.3f * 1.18f};
        c.NeonPolyline({base, tip}, false, Times(color, (0.4f + 0.6f * depth) * light), 1.2f, 1.8f, 0.3f * light);
    }
    DrawShell(c, centre, r, true, angle, color, light);
    DrawShell(c, centre, r, false, angle, color, light);
    // The equator seam where the shells part.
    c.NeonPolyline({{centre.x - r, centre.y}, {centre.x + r, centre.y}}, false, {1.0f, 0.6f, 1.0f}, 1.0f * light,
                   2.0f, 0.5f * light);
    DrawEye(c, centre, r, angle, light);
}

// The brain of the opened boss: folds of light in a pulsing violet glow, and arcs of power about it.
void DrawBrain(Canvas& c, float t, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f * 0.62f;
    const float pulse = 0.5f + 0.5f * std::sin(t * kTurn);
    c.AddSoftDisc(centre, r * 0.7f, color, 0.45f + 0.25f * pulse);
    std::vector<SPoint> outline = Arc(centre, r, r * 0.78f, 0.0f, kTurn, 48);
    c.FillPolygon(outline, Times(color, 0.3f), 0.9f);
    // Folds: wavy lines across each half of the brain.
    for (int side = -1; side <= 1; side += 2) {
        for (int fold = 0; fold < 4; ++fold) {
            std::vector<SPoint> line;
            const float y = centre.y + r * 0.78f * (-0.7f + 0.45f * static_cast<float>(fold));
            for (int i = 0; i <= 12; ++i) {
                const float u = static_cast<float>(i) / 12.0f;
                const float x = centre.x + static_cast<float>(side) * (r * 0.08f + u * r * 0.8f);
                const float wave = std::sin(u * 9.0f + static_cast<float>(fold) * 1.7f + t * kTurn) * r * 0.07f;
                const float limit = r * 0.78f * std::sqrt(std::max(1.0f - u * u, 0.0f));
                line.push_back({x, std::clamp(y + wave, centre.y - limit, centre.y + limit)});
            }
            c.NeonPolyline(line, false, {1.0f, 0.7f, 1.0f}, 0.8f, 1.4f, 0.3f + 0.2f * pulse);
        }
    }
    // The cleft between the halves.
    c.NeonPolyline({{centre.x, centre.y - r * 0.75f}, {centre.x, centre.y + r * 0.75f}}, false, Times(color, 0.6f), 1.0f,
                   1.5f, 0.3f);
    c.NeonPolyline(outline, true, {1.0f, 0.55f, 1.0f}, 1.6f, 3.0f, 0.5f + 0.3f * pulse);
    // Crackling arcs that jump about with the frame.
    for (int k = 0; k < 3; ++k) {
        const float a = t * kTurn * 1.3f + kTurn * static_cast<float>(k) / 3.0f;
        std::vector<SPoint> bolt;
        for (int i = 0; i <= 5; ++i) {
            const float rr = r * (1.0f + 0.08f * static_cast<float>(i));
            const float jitter = (i % 2 ? 0.12f : -0.1f);
            bolt.push_back(OnCircle(centre, a + jitter + 0.08f * static_cast<float>(i), rr));
        }
        c.NeonPolyline(bolt, false, {0.85f, 0.9f, 1.0f}, 0.7f, 1.6f, 0.45f);
    }
}

// A shell parted from the brain; the picture's centre is the sphere's, so at rest both shells close it.
void DrawHemisphere(Canvas& c, bool upper, float t, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.5f * kSphereShare;
    DrawShell(c, centre, r, upper, kTurn * 0.25f, color, 1.0f);
    // The inner rim glows hot where the shell was split off.
    const float pulse = 0.5f + 0.5f * std::sin(t * kTurn);
    c.NeonPolyline({{centre.x - r, centre.y}, {centre.x + r, centre.y}}, false, {1.0f, 0.5f, 0.9f}, 1.4f, 3.0f,
                   0.5f + 0.3f * pulse);
}

}  // namespace

bool IsBossSpriteKind(const std::string& kind)
{
    return kind == "boss_sphere" || kind == "boss_brain" || kind == "boss_hemisphere" || kind == "boss_depth";
}

bool DrawBossFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames, SRgb color)
{
    const float n = static_cast<float>(std::max(frames, 1));
    const float f = static_cast<float>(frame);
    if (kind == "boss_sphere") {
        // Frame k faces the direction of phase k / n: down on screen at frame 0, then clockwise.
        DrawSphere(c, kTurn * 0.25f + kTurn * f / n, 1.0f, 1.0f, color);
        return true;
    }
    if (kind == "boss_depth") {
        // Frame 0 the nearest (largest, brightest), the last frame the farthest; facing the viewer.
        const float s = frames > 1 ? f / (n - 1.0f) : 0.5f;
        DrawSphere(c, kTurn * 0.25f, 1.125f - 0.25f * s, 1.15f - 0.45f * s, color);
        return true;
    }
    if (kind == "boss_brain") {
        DrawBrain(c, f / n, color);
        return true;
    }
    if (kind == "boss_hemisphere") {
        if (style != "upper" && style != "lower")
            return false;
        DrawHemisphere(c, style == "upper", f / n, color);
        return true;
    }
    return false;
}

}  // namespace DataGen
