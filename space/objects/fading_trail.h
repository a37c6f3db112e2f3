// A ring of fading, drifting sprites left behind a moving point; drawn in a front and a back pass.
#pragma once

#include <string>

#include "space/foundation/math_helpers.h"

namespace Animation {
struct SDrawContext;
}

class CFadingTrail {
public:
    static constexpr int kMaxSprites = 256;

    struct STrailSprite {
        Vector2 Position;
        Vector2 Velocity; // world units per tick
        float Alpha = 0.0f;
        float Fade = 0.0f;
        SColor Colour;
        int Side = 0; // 0 or below: front pass; above 0: back pass
    };

    void Init(const std::string& imageName);
    // Empties the ring and starts the next emission from the point at rest.
    void Restart(const Vector2& position);
    // One tick: sprites at `rate` a second along the way from the last point to base + offset, each drifting
    // by offset x velocityScale a tick; then every sprite fades and moves.
    void Emit(const Vector2& offset, const Vector2& base, float velocityScale, float fade, SColor colour, float rate,
              int side);
    void DrawFront(const Animation::SDrawContext& context);
    void DrawBack(const Animation::SDrawContext& context);

    int GetCount() const { return mCount; }
    // The i-th sprite from the oldest.
    const STrailSprite& GetSprite(int i) const { return mSprites[(mHead + i) % kMaxSprites]; }

private:
    void Draw(const Animation::SDrawContext& context, bool back);

    std::string mImageName;
    STrailSprite mSprites[kMaxSprites];
    int mHead = 0; // index of the oldest
    int mCount = 0;
    float mAccumulator = 0.0f; // seconds
    Vector2 mLastPosition;
    Vector2 mLastVelocity;
};
