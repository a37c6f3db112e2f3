// The obstacles' pictures, drawn on the floating-point canvas in the game's neon look.
#include "tools/datagen/obstacle_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace DataGen {

namespace {

constexpr float kTurn = 6.2831853f;

SPoint Around(SPoint centre, float angle, float radius)
{
    return {centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius};
}

std::vector<SPoint> Outline(SPoint centre, float radius, int corners, uint32_t seed, float roughness, float turn)
{
    std::vector<SPoint> out;
    for (int i = 0; i < corners; ++i) {
        const float a = turn + kTurn * static_cast<float>(i) / static_cast<float>(corners);
        const float r = radius * (1.0f - roughness + roughness * Noise(seed, static_cast<uint32_t>(i)));
        out.push_back(Around(centre, a, r));
    }
    return out;
}

// An icy boulder as wide as the body (radius 32 of a 64 picture): a faceted crystal rock with a cold rim; the
// frame number is the number of hits it has taken, each one more crack running in from the rim.
void DrawRock(Canvas& c, int cracks, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.46f;
    const std::vector<SPoint> rock = Outline(centre, r, 11, 7, 0.18f, 0.3f);
    c.FillPolygon(rock, Times(color, 0.25f), 1.0f);
    c.AddSoftDisc({centre.x - r * 0.25f, centre.y - r * 0.3f}, r * 0.6f, Times(color, 0.6f), 0.5f);
    // Facets: lines from a few rim corners to an off-centre point.
    const SPoint facet{centre.x + r * 0.12f, centre.y - r * 0.08f};
    for (size_t i = 0; i < rock.size(); i += 3)
        c.NeonPolyline({rock[i], facet}, false, Times(color, 0.45f), 0.6f, 0.8f, 0.1f);
    for (int k = 0; k < cracks; ++k) {
        const float a = kTurn * (0.13f + 0.29f * static_cast<float>(k));
        std::vector<SPoint> crack{Around(centre, a, r * 0.98f)};
        for (int step = 1; step <= 4; ++step) {
            const float wobble = (Noise(31, static_cast<uint32_t>(k * 8 + step)) - 0.5f) * 0.5f;
            crack.push_back(Around(centre, a + wobble, r * (0.98f - 0.2f * static_cast<float>(step))));
        }
        c.NeonPolyline(crack, false, {1.0f, 1.0f, 1.0f}, 1.1f, 1.6f, 0.55f);
    }
    c.NeonPolyline(rock, true, color, 1.4f, 2.6f, 0.6f);
}

// A tumbling fragment: a small jagged shard (rocks) or a square chip (blocks) turned by the frame.
void DrawShard(Canvas& c, bool square, float turn, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float r = std::min(c.Width(), c.Height()) * 0.3f;
    const std::vector<SPoint> shard = square ? Outline(centre, r, 4, 3, 0.0f, turn) : Outline(centre, r, 5, 5, 0.5f, turn);
    c.FillPolygon(shard, Times(color, 0.45f), 0.95f);
    c.NeonPolyline(shard, true, color, 0.9f, 1.6f, 0.5f);
}

// A block of 50 units in a larger picture: a solid plate squashed and stretched by the wobble (frame 0 the
// strongest, the last frame at rest), or a glass block with a crack that shatters at a touch.
void DrawBlock(Canvas& c, bool glass, float wobble, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    const float half = 25.0f;
    const float hx = half * (1.0f + 0.12f * wobble);
    const float hy = half * (1.0f - 0.12f * wobble);
    // Glass is cut at the corners, so its picture stays clear there after the atlas trims it.
    const float cut = glass ? 7.0f : 0.0f;
    const std::vector<SPoint> box{{centre.x - hx + cut, centre.y - hy}, {centre.x + hx - cut, centre.y - hy},
                                  {centre.x + hx, centre.y - hy + cut}, {centre.x + hx, centre.y + hy - cut},
                                  {centre.x + hx - cut, centre.y + hy}, {centre.x - hx + cut, centre.y + hy},
                                  {centre.x - hx, centre.y + hy - cut}, {centre.x - hx, centre.y - hy + cut}};
    c.FillPolygon(box, Times(color, glass ? 0.2f : 0.35f), glass ? 0.7f : 0.95f);
    const std::vector<SPoint> inner{{centre.x - hx * 0.6f, centre.y - hy * 0.6f},
                                    {centre.x + hx * 0.6f, centre.y - hy * 0.6f},
                                    {centre.x + hx * 0.6f, centre.y + hy * 0.6f},
                                    {centre.x - hx * 0.6f, centre.y + hy * 0.6f}};
    c.NeonPolyline(inner, true, Times(color, 0.55f), 0.8f, 1.2f, 0.15f);
    if (glass) {
        c.NeonPolyline({{centre.x - hx * 0.8f, centre.y - hy * 0.5f},
                        {centre.x - hx * 0.1f, centre.y + hy * 0.05f},
                        {centre.x + hx * 0.25f, centre.y - hy * 0.3f},
                        {centre.x + hx * 0.75f, centre.y + hy * 0.6f}},
                       false, {1.0f, 1.0f, 1.0f}, 0.9f, 1.4f, 0.45f);
        c.AddSoftDisc({centre.x - hx * 0.4f, centre.y - hy * 0.45f}, half * 0.35f, {1.0f, 1.0f, 1.0f}, 0.25f);
    }
    c.NeonPolyline(box, true, color, 1.5f, 2.8f, 0.6f);
}

// A bumper whose ring is the body (the picture's half size over 1.36): a ring with a bright core at rest
// (frame 0); the later frames throw a wave out from the rim that fades as it goes.
void DrawBumper(Canvas& c, float t, SRgb color)
{
    const SPoint centre{c.Width() * 0.5f, c.Height() * 0.5f};
    // The body's radius leaves room around it for the pulse's wave and glow.
    const float r = std::min(c.Width(), c.Height()) * 0.5f / 1.36f;
    const float punch = t > 0.0f ? std::sin(t * kTurn * 0.5f) : 0.0f;
    const std::vector<SPoint> disc = Outline(centre, r * (0.92f + 0.08f * punch), 48, 1, 0.0f, 0.0f);
    c.FillPolygon(disc, Times(color, 0.16f + 0.2f * punch), 0.85f);
    c.NeonPolyline(disc, true, color, 2.2f, 4.0f, 0.6f + 0.35f * punch);
    c.NeonPolyline(Outline(centre, r * 0.55f, 40, 1, 0.0f, 0.0f), true, Times(color, 0.7f), 1.2f, 2.0f, 0.3f);
    c.AddSoftDisc(centre, r * (0.25f + 0.15f * punch), {1.0f, 1.0f, 1.0f}, 0.55f + 0.4f * punch);
    if (t > 0.0f)
        c.NeonPolyline(Outline(centre, r * (1.0f + 0.1f * t), 48, 1, 0.0f, 0.0f), true, {1.0f, 1.0f, 1.0f}, 1.0f,
                       3.0f, 0.6f * (1.0f - t));
}

}  // namespace

bool IsObstacleSpriteKind(const std::string& kind)
{
    return kind == "rock" || kind == "rock_shard" || kind == "block_shard" || kind == "block" || kind == "bumper";
}

bool DrawObstacleFrame(Canvas& c, const std::string& kind, const std::string& style, int frame, int frames,
                       SRgb color)
{
    const float n = static_cast<float>(std::max(frames, 1));
    const float f = static_cast<float>(frame);
    if (kind == "rock") {
        DrawRock(c, frame, color);
        return true;
    }
    if (kind == "rock_shard" || kind == "block_shard") {
        DrawShard(c, kind == "block_shard", kTurn * f / n, color);
        return true;
    }
    if (kind == "block") {
        if (style != "solid" && style != "glass")
            return false;
        // A damped swing from squashed to stretched, down to rest on the last frame.
        const float left = frames > 1 ? 1.0f - f / (n - 1.0f) : 0.0f;
        DrawBlock(c, style == "glass", left * left * std::cos(f * kTurn * 0.5f), color);
        return true;
    }
    if (kind == "bumper") {
        DrawBumper(c, frames > 1 ? f / (n - 1.0f) : 0.0f, color);
        return true;
    }
    return false;
}

}  // namespace DataGen
