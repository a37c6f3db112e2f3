// The sparks an electric arc throws off: the subdivided strand, the drifts drawn from the game generator,
// fading by age and drawing the flares in the sprites' pass.
#include "space/world/light_parts.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/foundation/game_random.h"
#include "space/world/image_lookup.h"
#include "space/world/state_hash.h"

namespace {

// Layer of the sparks: among the door's posts, in front of its arc.
constexpr int16_t kLayer = 715;
// Largest drift per tick on each axis is half of this (world units).
constexpr float kDriftRange = 0.3f;
// Margin around the arc's ends of the scene box (world units); the box does not follow the drift.
constexpr float kBoxMargin = 64.0f;

float Unit()
{
    return static_cast<float>(GameRandom::Next()) / static_cast<float>(GameRandom::kMax);
}

// A screen coordinate as a pixel, false where it cannot be one.
bool ToPixel(float v, int& out)
{
    if (!(v > -1e6f && v < 1e6f))
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

CLightParts* CLightParts::Create(const CElectricArc& arc, int alpha)
{
    return new CLightParts(arc, alpha);
}

CLightParts::CLightParts(const CElectricArc& arc, int alpha)
    : Scene::CEntity(false), mDrawHook(Animation::CreateInstance(this))
{
    mDrawHook->SetLayer(kLayer);
    mDrawHook->SetUpdateCallback(this, Draw);
    mFlare = GetCachedImage(kFlareImage);
    alpha = std::clamp(alpha, 0, 255);
    mAge = (255 - alpha) * kLifeTicks / 254;

    Vector2 strand[ElectricArc::kMaxSegments + 1];
    const int n = arc.BuildStrand(0, strand);
    // Three points between each pair of neighbours: m points become 4m - 3.
    for (int i = 0; i <= n; ++i) {
        mPoints[mCount++] = strand[i];
        if (i == n)
            break;
        const Vector2 d = strand[i + 1] - strand[i];
        for (int q = 1; q <= 3; ++q)
            mPoints[mCount++] = strand[i] + d * (static_cast<float>(q) * 0.25f);
    }
    for (int i = 0; i < mCount; ++i) {
        const float u1 = Unit();
        const float u2 = Unit();
        mDrifts[i] = Vector2((u1 - 0.5f) * kDriftRange, (u2 - 0.5f) * kDriftRange);
    }

    const Vector2 first = mPoints[0];
    const Vector2 last = mPoints[mCount - 1];
    const Vector2 centre = (first + last) * 0.5f;
    const Vector2 lo(std::min(first.x, last.x), std::min(first.y, last.y));
    const Vector2 hi(std::max(first.x, last.x), std::max(first.y, last.y));
    Scene::AddEntity(BBox(lo.x - centre.x - kBoxMargin, lo.y - centre.y - kBoxMargin, hi.x - centre.x + kBoxMargin,
                          hi.y - centre.y + kBoxMargin),
                     centre, this);
}

CLightParts::~CLightParts() = default;

bool CLightParts::Update()
{
    if (mAge >= kLifeTicks) {
        Scene::DeleteLater(this);
        return false;
    }
    ++mAge;
    for (int i = 0; i < mCount; ++i)
        mPoints[i] += mDrifts[i];
    return true;
}

void CLightParts::AddStateHash(SStateHash& hash) const
{
    hash.Add(mAge);
    hash.Add(mCount);
    if (mCount > 0)
        hash.Add(mPoints[0]);
}

void CLightParts::Draw(void* self, const Animation::SDrawContext& context)
{
    auto* parts = static_cast<CLightParts*>(self);
    if (parts->mCount == 0 || !parts->mFlare || !context.Graphics)
        return;
    Kit::Graphics& g = *context.Graphics;
    const int halfW = parts->mFlare->GetWidth() / 2;
    const int halfH = parts->mFlare->GetHeight() / 2;
    g.mColorizeImages = true;
    g.mColor = Kit::Color(255, 255, 255, parts->GetAlpha());
    for (int i = 0; i < parts->mCount; ++i) {
        const Vector2& p = parts->mPoints[i];
        int x = 0;
        int y = 0;
        if (ToPixel(p.x - context.Camera.x + context.HalfWidth, x) &&
            ToPixel(context.HalfHeight - (p.y - context.Camera.y), y))
            g.DrawImage(parts->mFlare, x - halfW, y - halfH);
    }
    g.mColorizeImages = false;
}
