// The drone's trail: a fading row of drone images left behind when the drone flies fast, tinted by the look
// the drone's components choose each tick.
#pragma once

#include "space/foundation/math_helpers.h"
#include "space/objects/compound_entity.h"
#include "space/world/animation.h"

// Tweaks of the trail: "DisableTrail" (group "LOD") and, in group "Player", the spawn rates in points per
// second at the lowest trail speed and at 1000 units per second, and that lowest speed (units per second).
struct STrailTweaks {
    bool Disable = false;
    float MinSpawnRate = 0.2f;
    float SpawnRateAt1000 = 3.0f;
    float MinSpawnSpeed = 100.0f;
};
extern STrailTweaks gTrailTweaks;
// Binds gTrailTweaks to its keys.
void RegisterTrailTweaks();

struct STrailPoint {
    Vector2 Pos;
    float Life = 0.0f; // from 1.0 down; the point is dropped at 0
    float Intensity = 0.0f;
    SColor Color;
    Animation::IInfo* AniDef = nullptr;
    int Frame = 0;
};

class CTrail {
public:
    static constexpr int kCapacity = 256;

    // Empties the trail at the drone position and takes the definition "drone_sl"; a missing definition is
    // a failed check.
    void Restart(const Vector2& pos);
    // One tick of the drone at `pos` (at `prevPos` a tick ago) showing `frame`: asks the drone's components
    // for the trail's look, then spawns and ages the points.
    void Update(CCompoundEntity& drone, const Vector2& pos, const Vector2& prevPos, int frame);
    // Adds points at `rate` per second along the last tick's move and ages all points.
    void Spawn(const Vector2& pos, float rate, int frame);
    // Draws the head image at the interpolated drone position with `frame`, then every point, oldest first.
    void Draw(const Animation::SDrawContext& context, int frame) const;

    int GetCount() const { return mCount; }
    // Point `i` counted from the oldest.
    const STrailPoint& GetPoint(int i) const { return mPoints[(mOldest + i) % kCapacity]; }
    float GetIntensity() const { return mIntensity; }
    SColor GetColor() const { return mColor; }
    const Animation::IInfo* GetAniDef() const { return mAniDef; }

private:
    void SetAniDef(const char* name);

    STrailPoint mPoints[kCapacity];
    int mOldest = 0;
    int mCount = 0;
    float mIntensity = 0.0f;
    float mSpawnClock = 0.0f; // seconds until the next point, less one tick
    int mColorSwitch = 0;
    Vector2 mLastPos;
    Vector2 mPrevPos;
    SColor mColorFrom{0xFFFFFFFFu};
    SColor mColorTo{0xFFFFFFFFu};
    SColor mColor{0xFFFFFFFFu};
    Animation::IInfo* mAniDef = nullptr;
};
