// The electric arc's noise, update, strand shapes and drawing.
#include "space/world/electric_arc.h"

#include <cmath>

#include "framework/graphics/graphics.h"
#include "space/foundation/game_random.h"
#include "space/world/image_lookup.h"
#include "space/world/light_parts.h"
#include "space/world/mwc_random.h"


namespace ElectricArc {

uint32_t gNextSeed = 1;

namespace {

constexpr int kOctaves = 7;
// The unused second table's seed is offset by this.
constexpr uint32_t kSecondSeed = 0x12345678u;
// Strand shape, world units: wobble amplitude, envelope height (scaled by 1 when highlighted, else 0.7),
// and how far apart the ends must be per segment.
constexpr float kWobble = 5.0f;
constexpr float kEnvelope = 20.0f;
constexpr float kSegmentLength = 10.0f;
// The highlighted arc's first strand colour.
constexpr int kHighlightRed = 221, kHighlightGreen = 226, kHighlightBlue = 255;

// Index of a lattice value in 0..63, for any finite y (also negative and beyond the int range).
int Wrap(float y)
{
    const float r = std::fmod(y, static_cast<float>(kNoiseSize));
    const int i = static_cast<int>(r < 0 ? r + kNoiseSize : r);
    return i >= kNoiseSize ? 0 : i;
}

float Lattice(const float* table, float y)
{
    const float lo = std::floor(y);
    const float hi = std::ceil(y);
    const float w = (1.0f - std::cos((y - lo) * kPi)) * 0.5f;
    return table[Wrap(lo)] * (1.0f - w) + table[Wrap(hi)] * w;
}

// Screen pixels far outside any screen are not drawn (and do not overflow the conversion to int).
bool ToPixel(float v, int& out)
{
    if (!(std::fabs(v) < 1e8f))
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

void MakeNoiseTable(uint32_t seed, float* table)
{
    SMwcRandom random{18, seed};
    for (int i = 0; i < kNoiseSize; ++i)
        table[i] = static_cast<float>(random.Next()) / 4294967295.0f;
}

float ValueNoise(const float* table, float s)
{
    if (!std::isfinite(s))
        return 0;
    float sum = 0;
    float amplitude = 1;
    float frequency = 1;
    for (int j = 0; j < kOctaves; ++j) {
        sum += amplitude * Lattice(table, frequency * s);
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum * 0.5f;
}

float RandomUnit()
{
    return static_cast<float>(GameRandom::Next()) / static_cast<float>(GameRandom::kMax);
}

} // namespace ElectricArc

CElectricArc::CElectricArc()
{
    const uint32_t seed = ElectricArc::gNextSeed++;
    ElectricArc::MakeNoiseTable(seed, mNoise);
    ElectricArc::MakeNoiseTable(seed + ElectricArc::kSecondSeed, mNoise2);
    mRandomPhase = ElectricArc::RandomUnit() * 2.0f * kPi;
    PreloadImages({CLightParts::kFlareImage});
}

void CElectricArc::Update()
{
    if (mState == ES_Off)
        return;
    mFade += mFadeSpeed;
    mPhase = (mPhase + 1) % ElectricArc::kPhaseTicks;
    mFade = std::fmin(std::fmax(mFade, 0.0f), 1.0f);
    if (mFade == 0 && mState == ES_FadingOut) {
        mState = ES_Off;
        mRandomPhase = ElectricArc::RandomUnit() * 2.0f * kPi;
    }
}

int CElectricArc::BuildStrand(int k, Vector2* points) const
{
    using namespace ElectricArc;
    const float t = static_cast<float>(mPhase) / kPhaseTicks;
    const Vector2 d = mB - mA;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Written so that a length that is not a number gives the straight segment.
    const float steps = length / kSegmentLength;
    const int n = steps >= kMaxSegments ? kMaxSegments : steps >= 1 ? static_cast<int>(steps) : 1;
    const Vector2 u = n > 1 ? Vector2(d.x / length, d.y / length) : d;
    const Vector2 side(u.y, -u.x);
    points[0] = mA;
    points[n] = mB;
    const float height = kEnvelope * (mHighlighted ? 1.0f : 0.7f);
    const float strandOffset = static_cast<float>(k) / kStrands * 19.0f;
    for (int i = 1; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        // Points crowd toward the middle, where the arc bends most.
        const float m = (std::tan(g * kPi / 2 - kPi / 4) + 1) / 2;
        const Vector2 base = mA + d * m;
        const float envelope = std::sin(m * kPi) * height;
        const float noise = 2 * ValueNoise(mNoise, (m * 13 + t + strandOffset) * 16) - 1;
        const float wobble = std::sin(2 * m * kPi + t * 2 * kPi + mRandomPhase) * kWobble;
        points[i] = base + side * (noise * envelope * mWidthFactor) + side * wobble;
    }
    return n;
}

void CElectricArc::Draw(const Animation::SDrawContext& context)
{
    if (mState == ES_Off || !(mFade > 0) || !context.Graphics)
        return;
    Kit::Graphics& g = *context.Graphics;
    const int alpha = static_cast<int>(static_cast<float>(mColor >> 24) * mFade);
    for (int k = 0; k < ElectricArc::kStrands; ++k) {
        const int n = BuildStrand(k, mPoints);
        if (k == 0 && mHighlighted)
            g.mColor = Kit::Color(ElectricArc::kHighlightRed, ElectricArc::kHighlightGreen, ElectricArc::kHighlightBlue,
                                  alpha);
        else
            g.mColor = Kit::Color(static_cast<int>((mColor >> 16) & 0xFF), static_cast<int>((mColor >> 8) & 0xFF),
                                  static_cast<int>(mColor & 0xFF), alpha / 2);
        int x0 = 0, y0 = 0;
        bool have = false;
        for (int i = 0; i <= n; ++i) {
            int x = 0, y = 0;
            const Vector2& p = mPoints[i];
            const bool ok = ElectricArc::ToPixel(p.x - context.Camera.x + context.HalfWidth, x) &&
                            ElectricArc::ToPixel(context.HalfHeight - (p.y - context.Camera.y), y);
            if (ok && have)
                g.DrawLine(x0, y0, x, y);
            have = ok;
            x0 = x;
            y0 = y;
        }
    }
}

void CElectricArc::SpawnLightParts(Scene::CEntity* owner) const
{
    const Vector2 d = mB - mA;
    static_cast<void>(owner);
    if (mState != ES_Off && d.x * d.x + d.y * d.y >= 1)
        CLightParts::Create(*this, 255);
}
