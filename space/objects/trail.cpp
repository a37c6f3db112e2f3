// The drone's trail: spawn rate from the speed, colour changes eased over the next spawn, points that fade
// over about 88 ticks, and their draw.
#include "space/objects/trail.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/graphics.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/tweak_files.h"
#include "space/objects/object_tick.h"
#include "space/objects/object_tweaks.h"
#include "space/world/world_clock.h"

// Turns the drone's per-tick movement into a ring of up to 256 fading trail points and draws them.
// Update derives the speed from the last tick's move, sets the intensity and spawn rate from the
// tweaks, and takes the colour and rage look that the drone's components broadcast. It then calls
// Spawn, which lays points along that move and ages every point. Draw walks the ring from the
// oldest point and puts a head image at the interpolated drone position.
STrailTweaks gTrailTweaks;

// DisableTrail goes in group LOD and the other three keys in group Player.
void RegisterTrailTweaks()
{
    RegisterObjectTweak("DisableTrail", &gTrailTweaks.Disable, "LOD");
    RegisterObjectTweak("TrailMinSpawnRate", &gTrailTweaks.MinSpawnRate, "Player");
    RegisterObjectTweak("TrailSpawnRateAt1000", &gTrailTweaks.SpawnRateAt1000, "Player");
    RegisterObjectTweak("MinTrailSpawnSpeed", &gTrailTweaks.MinSpawnSpeed, "Player");
}

namespace {

// Speed is the distance moved in a tick times this, so a move of 5 units in one tick counts as 500
// units per second.
constexpr float kTrailTicksPerSecond = 100.0f;
constexpr float kFullIntensitySpan = 1200.0f; // units per second above the lowest trail speed
constexpr float kTrailMinRate = 1.0f / 1024.0f;  // points per second
// Life starts at 1 and falls by this every tick, so a point lasts ceil(1 / 0.0114) = 88 ticks.
constexpr float kLifePerTick = 0.0114f;

// Draws frame `frame` of the definition centred on the world point in `color` with `alpha` (0..255).
void DrawCentred(const Animation::SDrawContext& context, const Animation::IInfo* definition, const Vector2& at,
                 int frame, SColor color, int alpha)
{
    Kit::Graphics& graphics = *context.Graphics;
    graphics.mColor = Kit::Color(color.r, color.g, color.b, std::clamp(alpha, 0, 255));
    const Animation::SSize size = definition->GetSize();
    // World y grows upward and screen y grows downward, hence the flip. Half the sprite size is
    // then subtracted so that the frame is centred on the point.
    const int x = static_cast<int>(at.x - context.Camera.x + context.HalfWidth) - size.Width / 2;
    const int y = static_cast<int>(context.HalfHeight - (at.y - context.Camera.y)) - size.Height / 2;
    Animation::DrawFrame(graphics, definition, x, y, frame);
}

} // namespace

void CTrail::SetAniDef(const char* name)
{
    mAniDef = Animation::GetAniDef(name);
    // A missing definition is reported but still stored, and every point spawned after that
    // carries it.
    if (mAniDef->IsNoData())
        ReportError("Failed check at '%s' line %d\r\nCondition: %s", __FILE__, __LINE__, "Ani");
}

void CTrail::Restart(const Vector2& pos)
{
    mOldest = mCount = 0;
    mIntensity = 0.0f;
    mSpawnClock = 0.0f;
    mColorSwitch = 0;
    mLastPos = mPrevPos = pos;
    mColorFrom = mColorTo = mColor = SColor(0xFFFFFFFFu);
    SetAniDef("drone_sl");
}

void CTrail::Update(CCompoundEntity& drone, const Vector2& pos, const Vector2& prevPos, int frame)
{
    const float speed = kTrailTicksPerSecond * (pos - prevPos).Length();
    // Intensity rises linearly from 0 at MinSpawnSpeed to 1 at 1200 units per second above that
    // speed.
    mIntensity = std::clamp((speed - gTrailTweaks.MinSpawnSpeed) / kFullIntensitySpan, 0.0f, 1.0f);
    float rate = 0.0f;
    // The rate is linear from MinSpawnRate at MinSpawnSpeed to SpawnRateAt1000 at 1000. It is held
    // above 1000 and is zero below the minimum. With the defaults, a speed of 550 gives 0.2 + 450
    // × 2.8 / 900 = 1.6, which is doubled to 3.2 for Spawn.
    if (speed >= 1000.0f)
        rate = gTrailTweaks.SpawnRateAt1000;
    else if (speed >= gTrailTweaks.MinSpawnSpeed)
        rate = gTrailTweaks.MinSpawnRate + (speed - gTrailTweaks.MinSpawnSpeed) *
                                               (gTrailTweaks.SpawnRateAt1000 - gTrailTweaks.MinSpawnRate) /
                                               (1000.0f - gTrailTweaks.MinSpawnSpeed);

    STrailLook look;
    drone.Broadcast(PM_TrailLook, &look);
    const SColor color(look.Color);
    // With no points showing, a new colour applies at once. Otherwise the switch starts from the
    // colour now shown, and the next Spawn call counts it down and finishes it.
    if (!(color == mColorTo)) {
        if (mCount == 0) {
            mColor = color;
        } else {
            mColorFrom = mColor;
            mColorSwitch = 1;
        }
        mColorTo = color;
    }
    SetAniDef(look.RageTrail ? "drone_slr" : "drone_sl");
    Spawn(pos, 2.0f * rate, frame);
}

void CTrail::Spawn(const Vector2& pos, float rate, int frame)
{
    if (gTrailTweaks.Disable)
        return;
    // High detail doubles the rate a second time.
    if (IsHighLOD())
        rate *= 2.0f;
    if (mColorSwitch > 0) {
        --mColorSwitch;
        SColor::Lerp(mColorTo, mColorFrom, mColor, static_cast<float>(mColorSwitch));
    }
    if (rate > kTrailMinRate) {
        const float interval = 1.0f / rate;
        // mSpawnClock carries the leftover from the last tick. Points are laid while it stays
        // below one tick, each placed at the matching fraction of the way from the last position
        // to pos. One tick is subtracted afterwards.
        while (mSpawnClock < kObjectTick) {
            STrailPoint& point = mPoints[(mOldest + mCount) % kCapacity];
            // When the ring is full, the slot picked is the oldest one; it is overwritten and the
            // oldest index moves on.
            if (mCount == kCapacity)
                mOldest = (mOldest + 1) % kCapacity;
            else
                ++mCount;
            point.Pos = mLastPos + (pos - mLastPos) * (mSpawnClock / kObjectTick);
            point.Life = 1.0f;
            point.Intensity = mIntensity;
            point.Color = mColor;
            point.AniDef = mAniDef;
            point.Frame = frame;
            mSpawnClock += interval;
        }
        mSpawnClock -= kObjectTick;
    }
    // Points made in this call age too. Every point ages at the same rate, so dead points sit only
    // at the oldest end, and trimming that end is enough.
    for (int i = 0; i < mCount; ++i)
        mPoints[(mOldest + i) % kCapacity].Life -= kLifePerTick;
    while (mCount > 0 && mPoints[mOldest].Life <= 0.0f) {
        mOldest = (mOldest + 1) % kCapacity;
        --mCount;
    }
    mPrevPos = mLastPos;
    mLastPos = pos;
}

void CTrail::Draw(const Animation::SDrawContext& context, int frame) const
{
    if (gTrailTweaks.Disable || mCount == 0 || !context.Graphics)
        return;
    Kit::Graphics& graphics = *context.Graphics;
    // Colourising and the tint are shared graphics state, so they are saved here and restored at
    // the end.
    const bool colorize = graphics.mColorizeImages;
    const Kit::Color tint = graphics.mColor;
    graphics.mColorizeImages = true;
    const STrailPoint& oldest = GetPoint(0);
    const Vector2 head = mPrevPos + (mLastPos - mPrevPos) * gInterpolation;
    // The head takes the oldest point's definition, colour and intensity, not the newest point's.
    DrawCentred(context, oldest.AniDef, head, frame, oldest.Color, static_cast<int>(oldest.Intensity * 255.0f));
    for (int i = 0; i < mCount; ++i) {
        const STrailPoint& point = GetPoint(i);
        // A colour alpha of 0 counts as opaque. Example: life 0.5, intensity 1 and alpha 255 give
        // 0.25 × 0.5 × 255 = 31.
        const float colorAlpha = point.Color.a == 0 ? 255.0f : static_cast<float>(point.Color.a);
        const int alpha = static_cast<int>(point.Life * point.Life * 0.5f * point.Intensity * colorAlpha);
        if (alpha <= 0)
            continue;
        DrawCentred(context, point.AniDef, point.Pos, point.Frame, point.Color, alpha);
    }
    graphics.mColorizeImages = colorize;
    graphics.mColor = tint;
}
