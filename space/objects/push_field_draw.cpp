// The flare sparks of push fields and speed strips: spawning, ageing, topping up and drawing.
#include "space/objects/push_field_draw.h"

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/foundation/game_random.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/level_object_util.h"
#include "space/world/animation.h"
#include "space/world/image_lookup.h"
#include "space/world/state_hash.h"

namespace {

// A spark lives 1..54 ticks and waits 1..54 ticks once it has died.
constexpr int kLifeSpan = 54;
// Sparks are born this far (world units) behind the spawn point, against the direction.
constexpr float kSpawnBehind = 100.0f;

int RandomLife()
{
    // Gives a value below kLifeSpan, which callers turn into a life (1 + value) or a wait (-value
    // - 1).
    return GameRandom::Next() % kLifeSpan;
}

} // namespace

void SSparkSystem::Init(IPushSpawn* spawner, const Vector2& direction)
{
    Spawner = spawner;
    Direction = direction;
    Target = 5;
    Image = GetCachedImage(PushFieldNames::kSpark);
    // A missing image is reported, but Init goes on; Draw then draws nothing.
    if (!Image)
        LevelObjects::ReportCheck("push_field_draw", 55, "Img");
    for (int i = 0; i < kSparks; ++i) {
        SSpark& spark = Sparks[i];
        // Each live spark gets its own random life so the first five do not die on the same tick.
        // The waiting ones also get a spawn position but stay undrawn until reborn.
        if (i < Target) {
            Spawn(spark);
            spark.Life = 1 + RandomLife();
        } else {
            spark.Pos = SpawnPosition();
            spark.Life = -RandomLife() - 1;
        }
    }
}

Vector2 SSparkSystem::SpawnPosition() const
{
    // Without a spawner, sparks start relative to the origin. With one, they start 100 units back
    // along -Direction from its point.
    return (Spawner ? Spawner->GetSpawnPoint() : Vector2()) - Direction * kSpawnBehind;
}

void SSparkSystem::Spawn(SSpark& spark)
{
    spark.Pos = SpawnPosition();
    spark.Speed = static_cast<float>(GameRandom::Next()) / GameRandom::kMax + 0.5f;
}

void SSparkSystem::Advance(float step)
{
    // live counts the sparks still alive after this tick's ageing.
    int live = 0;
    // With step 1, a spark at life 54 moves 1 - 54/55 ≈ 0.02 units, and one at life 1 moves about
    // 0.98.
    for (SSpark& spark : Sparks) {
        if (spark.Life <= 0)
            continue;
        // A spark reaching 0 becomes waiting at once, so a free spark (0) only ever comes from a
        // waiting one counting up in the top-up loop.
        if (--spark.Life == 0) {
            spark.Life = -RandomLife() - 1;
            continue;
        }
        // Slow at birth, at full step near the end of its life.
        spark.Pos = spark.Pos + Direction * ((1.0f - static_cast<float>(spark.Life) / 55.0f) * step);
        ++live;
    }
    // The top-up runs only while fewer than Target are alive and stops as soon as Target is
    // reached. Waiting sparks later in the array then do not count down that tick. Free sparks are
    // reborn in array order.
    for (int i = 0; i < kSparks && live < Target; ++i) {
        SSpark& spark = Sparks[i];
        if (spark.Life == 0) {
            Spawn(spark);
            spark.Life = 1 + RandomLife();
            ++live;
        } else if (spark.Life < 0) {
            ++spark.Life;
        }
    }
}

int SSparkSystem::AlphaForLife(int life)
{
    // Alpha rises 13..242 over lives 1..19, holds 255 over 20..35 and falls 242..13 over 36..54.
    // Since life counts down, a new spark starts faint, brightens, then fades before it dies.
    if (life < 20)
        return life * 254 / 20 + 1;
    if (life <= 35)
        return 255;
    return (55 - life) * 254 / 20 + 1;
}

void SSparkSystem::Draw(const Animation::SDrawContext& context) const
{
    if (!Image || !context.Graphics)
        return;
    Kit::Graphics& g = *context.Graphics;
    // The tint is split from 0xRRGGBB; the default white gives 255 on each channel.
    const int r = static_cast<int>((gPushFieldTweaks.Color >> 16) & 0xFFu);
    const int gr = static_cast<int>((gPushFieldTweaks.Color >> 8) & 0xFFu);
    const int b = static_cast<int>(gPushFieldTweaks.Color & 0xFFu);
    const float halfW = static_cast<float>(Image->GetWidth()) * 0.5f;
    const float halfH = static_cast<float>(Image->GetHeight()) * 0.5f;
    g.mColorizeImages = true;
    for (const SSpark& spark : Sparks) {
        if (spark.Life <= 0)
            continue;
        const float x = spark.Pos.x - context.Camera.x + context.HalfWidth;
        // World y grows upward and screen y downward, so y is mirrored around the camera.
        const float y = context.HalfHeight - (spark.Pos.y - context.Camera.y);
        g.mColor = Kit::Color(r, gr, b, AlphaForLife(spark.Life));
        g.DrawImage(Image, static_cast<int>(x - halfW), static_cast<int>(y - halfH));
    }
    // Colorizing is switched back off so later draws on the same graphics are not tinted.
    g.mColorizeImages = false;
}

int SSparkSystem::CountLive() const
{
    int live = 0;
    for (const SSpark& spark : Sparks)
        live += spark.Life > 0 ? 1 : 0;
    return live;
}

void SSparkSystem::AddStateHash(SStateHash& hash) const
{
    hash.Add(Direction);
    // Speed and Image stay out of the hash; the motion depends on neither.
    hash.Add(Target);
    for (const SSpark& spark : Sparks) {
        hash.Add(spark.Pos);
        hash.Add(spark.Life);
    }
}
