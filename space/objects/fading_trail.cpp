// The fading sprite trail: emission spread over the tick, the fade and drift of each sprite, and its draw.
#include "space/objects/fading_trail.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/objects/object_tick.h"
#include "space/world/animation.h"
#include "space/world/image_lookup.h"

namespace {
// Rates at or below this emit no sprites in Emit, though the sprites already out still fade and
// drift.
constexpr float kMinRate = 1.0f / 1024.0f;    // sprites per second
constexpr float kAlphaLossPerTick = 0.0057f;  // a sprite lives about 176 ticks
} // namespace

void CFadingTrail::Init(const std::string& imageName)
{
    mImageName = imageName;
}

void CFadingTrail::Restart(const Vector2& position)
{
    mHead = mCount = 0;
    mAccumulator = 0.0f;
    mLastPosition = position;
    // The new point as last position and a zero last velocity make the first tick's sprites start
    // at rest from here, not spread back to where the trail was before.
    mLastVelocity = Vector2(0, 0);
}

void CFadingTrail::Emit(const Vector2& offset, const Vector2& base, float velocityScale, float fade, SColor colour,
                        float rate, int side)
{
    const Vector2 dv = offset * velocityScale;
    const Vector2 p = offset + base;
    if (rate > kMinRate) {
        const float step = 1.0f / rate;
        // mAccumulator is the time from this tick's start to the next sprite, and each sprite goes
        // at that fraction t of the tick; the remainder past the tick carries over to the next
        // call. Starting at 0 with three sprites a tick, they go at t = 0, 1/3 and 2/3.
        while (mAccumulator < kObjectTick) {
            const float t = mAccumulator / kObjectTick;
            STrailSprite* sprite = nullptr;
            if (mCount == kMaxSprites) {
                // A full ring gives its oldest sprite to the newest.
                sprite = &mSprites[mHead];
                mHead = (mHead + 1) % kMaxSprites;
            } else {
                sprite = &mSprites[(mHead + mCount) % kMaxSprites];
                ++mCount;
            }
            // Position and velocity are interpolated between the last call's values and this
            // one's, so fast movement leaves an even line rather than clumps.
            sprite->Position = mLastPosition + (p - mLastPosition) * t;
            sprite->Velocity = mLastVelocity + (dv - mLastVelocity) * t;
            sprite->Alpha = 1.0f;
            sprite->Fade = fade;
            sprite->Colour = colour;
            sprite->Side = side;
            mAccumulator += step;
        }
        mAccumulator -= kObjectTick;
    }
    // New sprites age in the same call that emits them, so one leaves Emit with 1 -
    // kAlphaLossPerTick.
    for (int i = 0; i < mCount; ++i) {
        STrailSprite& sprite = mSprites[(mHead + i) % kMaxSprites];
        sprite.Alpha -= kAlphaLossPerTick;
        sprite.Position += sprite.Velocity;
    }
    // Every sprite starts at alpha 1 and loses the same amount each tick, so the ring from the
    // head is ordered by alpha as well and the dead sprites all sit at the head.
    while (mCount > 0 && mSprites[mHead].Alpha <= 0.0f) {
        mHead = (mHead + 1) % kMaxSprites;
        --mCount;
    }
    mLastPosition = p;
    mLastVelocity = dv;
}

void CFadingTrail::DrawFront(const Animation::SDrawContext& context)
{
    Draw(context, false);
}

void CFadingTrail::DrawBack(const Animation::SDrawContext& context)
{
    Draw(context, true);
}

void CFadingTrail::Draw(const Animation::SDrawContext& context, bool back)
{
    if (mCount == 0 || !context.Graphics)
        return;
    Kit::Image* image = GetCachedImage(mImageName);
    if (!image)
        return;
    Kit::Graphics& graphics = *context.Graphics;
    for (int i = 0; i < mCount; ++i) {
        STrailSprite& sprite = mSprites[(mHead + i) % kMaxSprites];
        // Sprites with Side above 0 go in the back pass and the rest in the front pass, so each is
        // drawn in exactly one of them.
        if ((sprite.Side > 0) != back)
            continue;
        const int a = static_cast<int>(sprite.Alpha * 255.0f * sprite.Fade);
        if (a <= 0)
            continue;
        sprite.Colour.a = static_cast<uint8_t>(a & 0xFF);
        const int alpha = sprite.Colour.a == 0 ? 255 : sprite.Colour.a;
        graphics.mColor = Kit::Color(sprite.Colour.r, sprite.Colour.g, sprite.Colour.b, alpha);
        graphics.mColorizeImages = true;
        // World y points up and screen y down, so y is mirrored about the screen's middle; the
        // image is then centred on the point.
        const int x = static_cast<int>((sprite.Position.x - context.Camera.x) + context.HalfWidth);
        const int y = static_cast<int>(context.HalfHeight - (sprite.Position.y - context.Camera.y));
        graphics.DrawImage(image, x - image->GetWidth() / 2, y - image->GetHeight() / 2);
        // Colourising is switched off after each sprite so that drawing which follows is not
        // tinted.
        graphics.mColorizeImages = false;
    }
}
