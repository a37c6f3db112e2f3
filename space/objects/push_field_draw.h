// The flare sparks of push fields and speed strips: a fixed pool of 50 that streams along the owner's direction
// from the points its owner hands out, drawn by the owner with one image.
#pragma once

#include "space/foundation/math_helpers.h"

namespace Kit {
class Image;
}
namespace Animation {
struct SDrawContext;
}
class IPushSpawn;
struct SStateHash;

// The data the sparks of push fields and speed strips asks for by name; its factory row (space/objects/entity_factory.cpp) lists them.
namespace PushFieldNames {
inline constexpr const char* kSpark = "particles/flare_64";
} // namespace PushFieldNames

// Tweaks of the push fields, group "PushField": the push (units per second added per contact) at the centre and
// at the rim; "PushFieldSpeedup", kept for the tweak files and read by nothing; "PushFieldColor" (0xRRGGBB), the
// tint of the push fields' and the speed strips' sparks.
struct SPushFieldTweaks {
    float PowerMax = 10.0f;
    float PowerMin = 0.0f;
    float Speedup = 3.0f;
    unsigned Color = 0x00FFFFFFu;
};
extern SPushFieldTweaks gPushFieldTweaks;
// Binds gPushFieldTweaks to its keys.
void RegisterPushFieldTweaks();

struct SSpark {
    Vector2 Pos;
    // 54..1 alive and counting down (ticks), 0 free, negative waiting to become free.
    int Life = 0;
    // 0.5..1.5, drawn at each spawn; the motion does not use it.
    float Speed = 1.0f;
};

struct SSparkSystem {
    static constexpr int kSparks = 50;

    // The owner's direction, a unit vector.
    Vector2 Direction;
    // Live sparks the system tops up to.
    int Target = 5;
    SSpark Sparks[kSparks];
    // "particles/flare_64" from the image cache, which keeps it; null when it is missing.
    Kit::Image* Image = nullptr;
    IPushSpawn* Spawner = nullptr;

    // Loads the image (on the loader thread during a load); five sparks start alive, the rest waiting.
    void Init(IPushSpawn* spawner, const Vector2& direction);
    // One tick: live sparks age and move along the direction by (1 - life / 55) x step units, then free ones
    // are reborn and waiting ones count towards free until `Target` are alive.
    void Advance(float step);
    // Every live spark: the image centred on it, tinted with gPushFieldTweaks.Color and faded in and out by its life.
    void Draw(const Animation::SDrawContext& context) const;
    void AddStateHash(SStateHash& hash) const;

    int CountLive() const;
    // The spark's alpha (1..255) for a life of 1..54.
    static int AlphaForLife(int life);

private:
    Vector2 SpawnPosition() const;
    void Spawn(SSpark& spark);
};
